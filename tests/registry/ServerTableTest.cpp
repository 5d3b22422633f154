#include "TestMain.h"
#include "registry/core/RdapListCheck.h"
#include "registry/core/RdapServerTable.h"
#include "registry/core/ServerRoutes.h"
#include "registry/core/WhoisServerTable.h"

#include <QTest>
#include <map>
#include <set>
#include <string>

class ServerTableTest : public QObject
{
    Q_OBJECT

private slots:
    void table_holdsEveryKeyOnceInItsOrder()
    {
        const auto table = WhoisServerTable();
        QCOMPARE(table.size(), 107u);
        QCOMPARE(table.front().suffixKey, ".com");
        QCOMPARE(table[6].suffixKey, ".info");
        QCOMPARE(table[10].suffixKey, ".int");
        QCOMPARE(table[100].suffixKey, ".ph");
        QCOMPARE(table.back().suffixKey, ".tc");
        std::set<std::string_view> keys;
        for (const WhoisServerEntry& entry : table) {
            QVERIFY2(entry.suffixKey.starts_with('.'), entry.suffixKey.data());
            QVERIFY2(keys.insert(entry.suffixKey).second, entry.suffixKey.data());
            QVERIFY(!entry.server.empty());
        }
    }

    void table_sharesServersAsDescribedAndGivesEveryOtherKeyItsOwn()
    {
        std::map<std::string_view, std::set<std::string_view>> keysByServer;
        for (const WhoisServerEntry& entry : WhoisServerTable()) {
            keysByServer[entry.server].insert(entry.suffixKey);
        }
        using Keys = std::set<std::string_view>;
        QCOMPARE(keysByServer[ServerGtldThin], (Keys{".com", ".net", ".edu"}));
        QCOMPARE(keysByServer[ServerAggregator], (Keys{".ph", ".fm", ".vu"}));
        QCOMPARE(keysByServer[ServerTcGroup], (Keys{".ms", ".gs", ".vg", ".tc"}));
        const Keys europe{".al", ".at", ".ba", ".bg", ".by", ".cy", ".cz", ".ee", ".eg", ".es",
                          ".fi", ".fo", ".ga", ".gb", ".ge", ".gl", ".gm", ".gr", ".hr", ".il",
                          ".it", ".jo", ".lv", ".ma", ".mc", ".md", ".mk", ".mt", ".pl", ".pt",
                          ".ro", ".si", ".sk", ".sm", ".st", ".tn", ".tr", ".ua", ".va", ".yu"};
        QCOMPARE(europe.size(), 40u);
        QCOMPARE(keysByServer[ServerRirEurope], europe);

        QCOMPARE(keysByServer.size(), 61u);
        QVERIFY(!keysByServer.contains(ServerFallback));
        int ownServers = 0;
        for (const auto& [server, keys] : keysByServer) {
            if (keys.size() == 1) {
                ++ownServers;
            }
        }
        QCOMPARE(ownServers, 57);
    }

    void lookup_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("server");
        const auto row = [](const char* tag, const char* name, std::string_view server) {
            QTest::newRow(tag) << QByteArray(name)
                               << QByteArray(server.data(), static_cast<qsizetype>(server.size()));
        };
        row("com", "example.com", ServerGtldThin);
        row("edu is asked at the com registry", "harvard.edu", ServerGtldThin);
        row("several dots: last label counts", "www.a.b.org", "whois.publicinterestregistry.org");
        row("mil has its own server", "army.mil", "whois.nic.mil");
        row("bz is not br", "x.bz", "whois.identitydigital.services");
        row("br", "x.br", "whois.registro.br");
        row("ca", "x.ca", "whois.cira.ca");
        row("us", "x.us", "whois.nic.us");
        row("info keeps its last host", "x.info", "whois.afilias.net");
        row("biz", "x.biz", "whois.nic.biz");
        row("european registry", "x.it", ServerRirEurope);
        row("aggregator", "x.ph", ServerAggregator);
        row("tc group", "x.vg", ServerTcGroup);
        row("eu is not a key", "x.eu", ServerFallback);
        row("capitals match nothing", "EXAMPLE.COM", ServerFallback);
        row("mixed case matches nothing", "example.Com", ServerFallback);
        row("trailing dot", "example.", ServerFallback);
        row("no dot", "com", ServerFallback);
        row("key is the whole label, not a prefix", "x.comm", ServerFallback);
        row("second-level suffix unknown", "x.co.uk", ServerFallback);
        row("trailing blank", "x.com ", ServerFallback);
    }

    void lookup()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, server);
        const std::string_view found = LookupWhoisServer(name.toStdString());
        QCOMPARE(QByteArray(found.data(), static_cast<qsizetype>(found.size())), server);
    }

    // The user's servers by suffix, then for every name, then the registries': the nine
    // extensions of the keyword window as ever, others over RDAP when the bootstrap names a
    // server, else whois from the built-in table, else from IANA's, else none. The key is what
    // the queue and the pace go by; none has none.
    void routes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("suffixServers");
        QTest::addColumn<bool>("defaultWhois");
        QTest::addColumn<bool>("defaultRdap");
        QTest::addColumn<QByteArray>("key");
        const auto row = [](const char* tag, const char* name, bool suffixes, bool whois, bool rdap,
                            const char* key) {
            QTest::newRow(tag) << QByteArray(name) << suffixes << whois << rdap << QByteArray(key);
        };
        row("registry's whois", "x.com", false, false, false, "whois.verisign-grs.com:43");
        row("registry's RDAP", "x.info", false, false, false, "rdap.identitydigital.services:443");
        row("the nine in any case", "x.ORG", false, false, false,
            "whois.publicinterestregistry.org:43");
        row("eu keeps its server", "x.eu", false, false, false, "whois.eu:43");
        row("RDAP from the bootstrap", "x.io", false, false, false, "rdap.io.example:443");
        row("bootstrap in any case", "x.DEV", false, false, false, "rdap.google.example:443");
        row("international extension", "x.xn--p1ai", false, false, false, "rdap.rf.example:443");
        row("built-in whois table", "x.de", false, false, false, "whois.denic.de:43");
        row("IANA's whois server", "x.ai", false, false, false, "whois.nic.ai:43");
        row("no server known", "x.zz", false, false, false, "");
        row("no extension", "xuk", false, false, false, "");
        row("longest suffix wins", "x.co.uk", true, true, true, "uk.example:4343");
        row("suffix case aside", "X.CO.UK", true, false, false, "uk.example:4343");
        row("shorter suffix", "x.uk", true, false, false, "any-uk.example:43");
        row("RDAP by suffix", "x.dev", true, true, false, "rdap.example:8443");
        row("whois for every name takes RDAP names", "x.io", false, true, false, "all.example:43");
        row("and names without a server", "x.zz", false, true, false, "all.example:43");
        row("unless an RDAP server is named", "x.info", false, true, true, "rdap-all.example:80");
        row("RDAP server for every RDAP name", "x.io", false, false, true, "rdap-all.example:80");
        row("RDAP server only for RDAP names", "x.com", false, false, true,
            "whois.verisign-grs.com:43");
    }
    void routes()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, suffixServers);
        QFETCH(bool, defaultWhois);
        QFETCH(bool, defaultRdap);
        QFETCH(QByteArray, key);
        ServerRoutes routes;
        routes.SetRdapBootstrap(std::make_shared<const RdapBootstrap>(
            RdapBootstrap::BaseByTld{{"com", "https://rdap.com.example/"},
                                     {"io", "https://rdap.io.example/"},
                                     {"dev", "https://rdap.google.example/"},
                                     {"xn--p1ai", "https://rdap.rf.example/"}},
            "2025-01-01T00:00:00Z"));
        if (suffixServers) {
            routes.AddWhoisServer(".uk", {"any-uk.example", 43});
            routes.AddWhoisServer(".co.uk", {"UK.example", 4343});
            routes.AddRdapServer(".dev", "https://rdap.example:8443/v1/");
        }
        if (defaultWhois) {
            routes.AddWhoisServer("", {"all.example", 43});
        }
        if (defaultRdap) {
            routes.AddRdapServer("", "http://rdap-all.example/");
        }
        const QueryRoute route = routes.RouteFor(name.toStdString());
        QCOMPARE(QByteArray::fromStdString(route.Key()), key);
        QCOMPARE(route.protocol == QueryRoute::Protocol::None, key.isEmpty());
    }

    void info_isAskedOverRdap_atItsRegistry()
    {
        QCOMPARE(RdapBaseFor("info").value_or(""),
                 std::string_view("https://rdap.identitydigital.services/rdap/"));
        QVERIFY(!RdapBaseFor("com"));
    }

    // A one-route list of `tld`, replacing a list of `replaced` when there are any; `fault` is
    // part of the reason, empty for a list that may be used.
    void rdapListFault_data()
    {
        QTest::addColumn<QByteArray>("tld");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QStringList>("replaced");
        QTest::addColumn<QByteArray>("fault");
        const auto row = [](const char* tag, const char* base, const char* fault = "",
                            const char* tld = "io", const QStringList& replaced = {}) {
            QTest::newRow(tag) << QByteArray(tld) << QByteArray(base) << replaced
                               << QByteArray(fault);
        };
        const char* const notPublic = "is not on the public Internet";
        row("public name, port and path", "https://rdap.nic.example:8443/v1/");
        row("public IPv4", "https://8.8.8.8/");
        row("public IPv6", "https://[2001:4860::8888]/");
        row("IPv4-mapped public", "https://[::ffff:8.8.8.8]/");
        row("user info", "https://user:secret@rdap.example/", "has a user name in its address");
        const QByteArray hosts =
            "0.0.0.0 10.0.0.1 100.64.0.1 127.0.0.1 127.1 0x7f000001 169.254.169.254 172.16.0.1 "
            "192.0.0.8 192.168.1.1 198.18.0.1 224.0.0.1 255.255.255.255 [::] [::1] [fc00::1] "
            "[fd12:3456::1] [fe80::1] [::ffff:10.0.0.1] [64:ff9b::a9fe:a9fe] [2002:a00:1::] "
            "localhost rdap.localhost printer.local metadata.google.internal router.home.arpa "
            "intranet 1.2.3.999";
        for (const QByteArray& host : hosts.split(' ')) {
            QTest::newRow(host.constData()) << QByteArray("io") << "https://" + host + "/"
                                            << QStringList() << QByteArray(notPublic);
        }
        row("a second-level route", "https://rdap.example/", "it names a server for \"co.uk\"",
            "co.uk");
        row("half the routes dropped", "https://rdap.example/", "", "io", {"io", "dev"});
        row("more than half dropped", "https://rdap.example/", "it has no server for 2 of the 3",
            "io", {"io", "dev", "app"});
    }
    void rdapListFault()
    {
        QFETCH(QByteArray, tld);
        QFETCH(QByteArray, base);
        QFETCH(QStringList, replaced);
        QFETCH(QByteArray, fault);
        RdapBootstrap::BaseByTld replacedBases;
        for (const QString& replacedTld : replaced) {
            replacedBases.emplace(replacedTld.toStdString(), "https://rdap.example/");
        }
        const RdapBootstrap before(replacedBases, {});
        const std::optional<std::string> found =
            RdapListFault(RdapBootstrap({{tld.toStdString(), base.toStdString()}}, {}),
                          replaced.isEmpty() ? nullptr : &before);
        QVERIFY2(QByteArray::fromStdString(found.value_or("")).contains(fault),
                 found.value_or("").c_str());
        QCOMPARE(found.has_value(), !fault.isEmpty());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << QByteArray("whois.example.net") << true
                              << QByteArray("whois.example.net") << 43;
        QTest::newRow("host and port")
            << QByteArray("127.0.0.1:4343") << true << QByteArray("127.0.0.1") << 4343;
        QTest::newRow("bracketed IPv6 and port")
            << QByteArray("[::1]:4343") << true << QByteArray("::1") << 4343;
        QTest::newRow("bracketed IPv6") << QByteArray("[::1]") << true << QByteArray("::1") << 43;
        QTest::newRow("bare IPv6") << QByteArray("::1") << true << QByteArray("::1") << 43;
        QTest::newRow("empty") << QByteArray("") << false << QByteArray() << 0;
        QTest::newRow("empty host") << QByteArray(":43") << false << QByteArray() << 0;
        QTest::newRow("empty port") << QByteArray("host:") << false << QByteArray() << 0;
        QTest::newRow("port zero") << QByteArray("host:0") << false << QByteArray() << 0;
        QTest::newRow("port too large") << QByteArray("host:65536") << false << QByteArray() << 0;
        QTest::newRow("port not a number") << QByteArray("host:4x") << false << QByteArray() << 0;
        QTest::newRow("unclosed bracket") << QByteArray("[::1:43") << false << QByteArray() << 0;
        QTest::newRow("blank in host") << QByteArray("a b:43") << false << QByteArray() << 0;
    }

    void serverAddress()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        const auto address = ParseServerAddress(text.toStdString());
        QCOMPARE(address.has_value(), valid);
        if (address) {
            QCOMPARE(QByteArray::fromStdString(address->host), host);
            QCOMPARE(int(address->port), port);
        }
    }
};

QIRV_TEST(ServerTableTest);
#include "ServerTableTest.moc"
