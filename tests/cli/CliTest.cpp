#include "FakeRdapServer.h"
#include "FakeWhoisServer.h"
#include "ReplyFiles.h"
#include "TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <tuple>

Q_DECLARE_METATYPE(FakeRdapServer::Answer)

namespace {

struct CliRun
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The cache folder of every run: a downloaded list of the user's is never read.
QString CacheHome()
{
    static const QTemporaryDir folder;
    return folder.path();
}

// The data folder of every run, which holds the store of answers: the user's is never touched.
QString DataHome()
{
    static const QTemporaryDir folder;
    return folder.path();
}

// Runs qirv-cli (or `program`) while this test's event loop keeps serving the fake server;
// standard output goes to `outputFile` when one is named. A check keeps the list of RDAP servers
// it has (--no-update) unless it is to `refresh` it, and asks the fake registries alone
// (--no-dns): the machine's resolvers are not the test's to ask. It neither reads nor writes
// remembered answers (--no-store) unless it names their ages (--max-age).
CliRun RunCli(QStringList arguments, const QByteArray& input = {}, const QString& outputFile = {},
              const QString& program = QStringLiteral(QIRV_CLI_PATH), bool refresh = false,
              const QString& inputFile = {}, const QString& cacheHome = CacheHome())
{
    if (!refresh && arguments.contains(QStringLiteral("check"))) {
        arguments.prepend(QStringLiteral("--no-update"));
    }
    if (arguments.contains(QStringLiteral("check")) && !arguments.contains("--dns-server")) {
        arguments.prepend(QStringLiteral("--no-dns"));
    }
    if (arguments.contains(QStringLiteral("check")) && !arguments.contains("--max-age")) {
        arguments.prepend(QStringLiteral("--no-store"));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    // The window's program must print its help and version without any display.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
    }
    if (!inputFile.isEmpty()) {
        process.setStandardInputFile(inputFile);
    }
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        qFatal("cannot start qirv-cli");
    }
    if (inputFile.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!finished.wait(60000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// At namespace scope: moc cannot read raw strings inside a class.
constexpr const char* kTwoExtensions =
    R"({"version": "1.0", "services": [[["io", "zz"], ["https://rdap.example/"]]]})";
constexpr const char* kWrongVersion =
    R"({"version": "2.0", "services": [[["io"], ["https://b/"]]]})";
// Laid over the shipped list: a terminal would take its escape sequences as commands.
constexpr const char* kListWithEscapes =
    R"({"services": [[["io", "zz"], ["https://rdap.example/"]]], )"
    R"("description": "\u001b[2JBad\u009b list", "publication": "2026-12-01\u001b]0;x\u0007"})";
constexpr const char* kUserInfo =
    R"({"services": [[["zz"], ["https://user:secret@rdap.example/"]]]})";
constexpr const char* kPrivateHost = R"({"services": [[["zz"], ["https://10.0.0.1/"]]]})";
constexpr const char* kSecondLevel = R"({"services": [[["co.uk"], ["https://rdap.example/"]]]})";

// A folder holding a named pipe that nobody writes to, "fifo", and a folder, "folder".
QString SpecialFiles()
{
    static const QTemporaryDir folder;
    static const bool made = [] {
        return mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600) == 0 &&
               QDir(folder.path()).mkdir("folder");
    }();
    if (!made) {
        qFatal("cannot make the special files");
    }
    return folder.path();
}

// A cache folder whose list of RDAP servers is `what`: a special file, or a link to one.
QString CacheHomeWith(const QString& what)
{
    static QTemporaryDir folders;
    const QString home = folders.filePath(QString::number(qHash(what)));
    QDir().mkpath(home + "/qirv");
    const QString list = home + "/qirv/rdap-dns.json";
    if (!QFileInfo::exists(list) && !QFile::link(what, list)) {
        qFatal("cannot link the cached list");
    }
    return home;
}

QStringList CheckArguments(const FakeWhoisServer& server, const QStringList& names = {})
{
    return QStringList{"check", "--whois-server", QString::fromLatin1(server.Address())} + names;
}

} // namespace

class CliTest : public QObject
{
    Q_OBJECT

private slots:
    void server_printsTheProtocolAndServerPerName()
    {
        CliRun run = RunCli({"server", "www.example.com", "x.ORG", "x.info", "x.dev", "x.ch",
                             "x.\u0440\u0444", "x.uk.com", "x.zz", "nodot"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output,
                 QByteArray("www.example.com\twhois\twhois.verisign-grs.com:43\t"
                            "rules whois.verisign-grs.com\n"
                            "x.ORG\twhois\twhois.publicinterestregistry.org:43\t"
                            "rules whois.publicinterestregistry.org\n"
                            "x.info\trdap\thttps://rdap.identitydigital.services/rdap/\trdap\n"
                            "x.dev\trdap\thttps://pubapi.registry.google/rdap/\trdap\n"
                            "x.ch\twhois\twhois.nic.ch:43\trules whois.nic.ch\n"
                            "x.\xd1\x80\xd1\x84\twhois\twhois.tcinet.ru:43\tgeneral\n"
                            "x.uk.com\twhois\twhois.centralnic.com:43\tgeneral\n"
                            "x.zz\tnone\tnone\tnone\n"
                            "nodot\tnone\tnone\tnone\n"));
        // The reply is read as its registry's, whichever server is asked.
        run = RunCli({"server", "--whois-server", "127.0.0.1:4343", "x.zz", "x.COM"});
        QCOMPARE(run.output, QByteArray("x.zz\twhois\t127.0.0.1:4343\tgeneral\n"
                                        "x.COM\twhois\t127.0.0.1:4343\t"
                                        "rules whois.verisign-grs.com\n"));
    }

    // A valid download replaces the list; a failed one keeps it and says why. A cached copy like
    // the refused download is refused too, and says why.
    void serversUpdate_keepsTheListThereWasOnFailure_data()
    {
        using Answer = FakeRdapServer::Answer;
        QTest::addColumn<Answer>("failing");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("HTTP error") << Answer{404} << QByteArray("answered HTTP 404");
        QTest::newRow("not JSON") << Answer{200, "<html>"} << QByteArray("not JSON");
        QTest::newRow("wrong version")
            << Answer{200, kWrongVersion} << QByteArray("not version 1.0");
        QTest::newRow("user info") << Answer{200, ShippedRdapListWith(kUserInfo)}
                                   << QByteArray("the server of .zz (https://user:secret@"
                                                 "rdap.example/) has a user name in its address");
        QTest::newRow("private host")
            << Answer{200, ShippedRdapListWith(kPrivateHost)}
            << QByteArray("the server of .zz (https://10.0.0.1/) is not on the public Internet");
        QTest::newRow("second-level route")
            << Answer{200, ShippedRdapListWith(kSecondLevel)}
            << QByteArray("it names a server for \"co.uk\", which is not a top-level domain");
        QTest::newRow("drops over half the routes")
            << Answer{200, kTwoExtensions} << QByteArray("extensions of the list in use");
        // Ended at the bound on the file, headers included, not read on at full speed.
        QTest::newRow("headers without end")
            << Answer{200, {}, 0, {}, {}, Answer::Ending::EndlessHeaders}
            << QByteArray("the file is larger than 16 MiB");
    }

    void serversUpdate_keepsTheListThereWasOnFailure()
    {
        QFETCH(FakeRdapServer::Answer, failing);
        QFETCH(QByteArray, reason);
        FakeRdapServer iana;
        FakeRdapServer::Answer answer{200, ShippedRdapListWith(kListWithEscapes)};
        iana.SetResponder([&](const QByteArray&) { return answer; });
        const QStringList update{"servers", "--update", "--url", iana.BaseUrl() + "dns.json"};
        CliRun run = RunCli(update);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.startsWith("The registry list is updated: "), run.errors.constData());
        const QByteArray count = run.errors.mid(30).split(' ').first();
        QCOMPARE(run.errors,
                 "The registry list is updated: " + count + " extensions are asked over RDAP.\n");
        QCOMPARE(RunCli({"server", "x.io"}).output,
                 QByteArray("x.io\trdap\thttps://rdap.example/\trdap\n"));
        const QByteArray cached = (CacheHome() + "/qirv/rdap-dns.json").toUtf8();
        const QByteArray described =
            "The list downloaded to " + cached +
            " (\"[2JBad list\", published 2026-12-01]0;x): " + count +
            " extensions are asked over RDAP.\nOver plain HTTP, as the list gives no "
            "https server for them: .kg, .mg.\n";
        QCOMPARE(RunCli({"servers"}).output, described);

        answer = failing;
        run = RunCli(update);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.startsWith("The registry list was not updated: ") &&
                     run.errors.contains(reason) &&
                     run.errors.endsWith(". The list in use stays as it was.\n"),
                 run.errors.constData());
        QCOMPARE(RunCli({"server", "x.io"}).output,
                 QByteArray("x.io\trdap\thttps://rdap.example/\trdap\n"));
        QCOMPARE(RunCli({"servers"}).output, described);

        QFile file(cached);
        if (failing.status == 200 && failing.ending == FakeRdapServer::Answer::Ending::Close) {
            QVERIFY(file.open(QIODevice::WriteOnly) &&
                    file.write(failing.body) == failing.body.size());
            file.close();
            const QByteArray servers = RunCli({"servers"}).output;
            QVERIFY2(servers.startsWith("The list downloaded to " + cached + " is refused: ") &&
                         servers.contains(reason) &&
                         servers.contains(". The list shipped with the program is used.\nThe "
                                          "list shipped with the program (\"RDAP bootstrap"),
                     servers.constData());
            const CliRun server = RunCli({"server", "x.zz"});
            QCOMPARE(server.output, QByteArray("x.zz\tnone\tnone\tnone\n"));
            QVERIFY(server.errors.startsWith("qirv-cli server: The list downloaded to " + cached +
                                             " is refused: "));
        }
        QVERIFY(file.remove());
    }

    // A check first refreshes a list over 30 days old, unless told not to; a failed refresh is
    // one line, and the check answers as it would have.
    void check_refreshesAnOldListFirst_unlessToldNot()
    {
        FakeRdapServer iana;
        FakeWhoisServer server;
        server.SetScript(FakeWhoisServer::Reply("No match for x\n"));
        QFile old(CacheHome() + "/qirv/rdap-dns.json");
        QVERIFY(QDir().mkpath(CacheHome() + "/qirv") && old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(ShippedRdapListWith(kTwoExtensions)) > 0 && old.flush());
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-31),
                                QFileDevice::FileModificationTime));
        const QByteArray harnessUrl = qgetenv("QIRV_RDAP_BOOTSTRAP_URL");
        qputenv("QIRV_RDAP_BOOTSTRAP_URL", (iana.BaseUrl() + "dns.json").toUtf8());
        const QStringList check = CheckArguments(server, {"free.com"});
        const CliRun kept = RunCli(check);
        const CliRun refreshed = RunCli(check, {}, {}, QStringLiteral(QIRV_CLI_PATH), true);
        qputenv("QIRV_RDAP_BOOTSTRAP_URL", harnessUrl);
        QVERIFY(old.remove());
        QCOMPARE(kept.errors, QByteArray());
        QCOMPARE(refreshed.errors, QByteArray("qirv-cli check: The registry list was not updated: "
                                              "127.0.0.1 answered HTTP 404. The list in use stays "
                                              "as it was.\n"));
        for (const CliRun& run : {kept, refreshed}) {
            QCOMPARE(run.output, QByteArray("free.com\tAvailable!\n"));
            QCOMPARE(run.exitCode, 0);
        }
        QCOMPARE(iana.paths, QList<QByteArray>{"/rdap/dns.json"});
    }

    void classify_readsAFileOrStandardInput()
    {
        const QString file = TestDataDirectory() +
                             "/whois-replies/ca/whois.cira.ca__registered__weppos-2014-old.txt";
        CliRun run = RunCli({"classify", "ca", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray("Taken\n"));

        run = RunCli({"classify", "example"}, "x.example has no information\n");
        QCOMPARE(run.output, QByteArray("Information Missing\n"));
        QCOMPARE(run.exitCode, 0);

        run = RunCli({"classify", "com"}, "Domain not found.\n");
        QCOMPARE(run.output, QByteArray("No verdict\n"));
        QCOMPARE(run.exitCode, 1);
    }

    void badUsage_exitsWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"lookup", "x.com"};
        QTest::newRow("server without names") << QStringList{"server"};
        QTest::newRow("servers with a URL but no update")
            << QStringList{"servers", "--url", "http://127.0.0.1/"};
        QTest::newRow("classify without suffix") << QStringList{"classify"};
        QTest::newRow("classify of a missing file")
            << QStringList{"classify", "com", "/no/such/file"};
        QTest::newRow("whois server without value") << QStringList{"check", "--whois-server"};
        QTest::newRow("whois server with a bad port")
            << QStringList{"check", "--whois-server", "h:0", "x.com"};
        QTest::newRow("unknown option") << QStringList{"check", "--fast", "x.com"};
        QTest::newRow("ages without a unit")
            << QStringList{"check", "--max-age", "taken=30", "x.com"};
        QTest::newRow("history without names") << QStringList{"history"};
    }

    void badUsage_exitsWithTwo()
    {
        QFETCH(QStringList, arguments);
        const CliRun run = RunCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.errors.isEmpty());
    }

    void everyCommand_hasItsOwnHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command :
             {"server", "servers", "classify", "check", "history", "generate", "words"}) {
            QTest::newRow(command) << QString::fromLatin1(command);
        }
    }

    void everyCommand_hasItsOwnHelp()
    {
        QFETCH(QString, command);
        const CliRun run = RunCli({command, "--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.startsWith("Usage: qirv-cli " + command.toUtf8() + " "),
                 run.output.constData());
    }

    void options_takeTheirValueEitherWay_andMayRepeat()
    {
        const CliRun run = RunCli({"generate", "--keywords=red", "--ext", ".net", "--ext=com"});
        QCOMPARE(run.output, QByteArray("www.red.com\nwww.red.net\n"));
    }

    void generate_takesAnyRegistryExtension_theNineFirst()
    {
        CliRun run = RunCli({"generate", "--keywords", "x", "--ext", ".io,.co.uk"});
        QCOMPARE(run.output, QByteArray("www.x.io\nwww.x.co.uk\n"));
        run = RunCli({"generate", "--keywords", "x", "--ext", "рф,.io", "--ext", ".net,.co.uk"});
        QCOMPARE(run.output, QByteArray("www.x.net\nwww.x.рф\nwww.x.io\nwww.x.co.uk\n"));
        run = RunCli({"generate", "--keywords", "x", "--ext", ".io,.foo.bar"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains("\".foo.bar\""), run.errors.constData());
        QVERIFY(run.output.isEmpty());
    }

    void helpAndVersion()
    {
        CliRun run = RunCli({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.output.contains("--whois-server [.SUFFIX=]HOST[:PORT]"));
        run = RunCli({"--version"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.output.startsWith("qirv-cli "));
    }

    // Every recorded reply, asked about the name it answers, through the real socket: its true
    // verdict, or no verdict where it cannot tell, and never a false "Available!". The reading
    // follows the registry of each name although every query goes to the one local server.
    void check_givesEveryRecordedReplyItsTrueVerdict()
    {
        // A name may answer several replies; each round asks every name once.
        QList<QList<RecordedReply>> rounds;
        QHash<QString, int> timesSeen;
        for (const RecordedReply& reply : RecordedReplies()) {
            const int round = timesSeen[reply.name]++;
            if (round == rounds.size()) {
                rounds.append(QList<RecordedReply>());
            }
            rounds[round].append(reply);
        }
        int trueVerdicts = 0;
        int corpusReplies = 0;
        for (const QList<RecordedReply>& replies : rounds) {
            FakeWhoisServer server;
            QHash<QByteArray, QByteArray> byName;
            QStringList names;
            QByteArray expected;
            for (const RecordedReply& reply : replies) {
                QByteArray result = ExpectedResult(reply);
                // A refusal is asked again after a pause; the engine's tests cover that.
                if (result.startsWith("Refused: ")) {
                    continue;
                }
                if (reply.file.startsWith("whois-corpus/")) {
                    ++corpusReplies;
                    trueVerdicts += result == "Taken" || result == "Available!" ? 1 : 0;
                }
                if (result.startsWith("No verdict")) {
                    result = (result == "No verdict" ? QByteArray("No verdict in the reply")
                                                     : result.mid(12)) +
                             " (" + server.Address() + ')';
                }
                byName.insert(reply.name.toUtf8(), reply.bytes);
                names.append(reply.name);
                expected += reply.name.toUtf8() + '\t' + result + '\n';
            }
            server.SetResponder([&](const QByteArray& query) {
                return FakeWhoisServer::Reply(byName.value(query.trimmed()));
            });
            const CliRun run = RunCli(CheckArguments(server, names));
            // The expectations give a registered name "Taken" or no verdict, never "Available!".
            QCOMPARE(run.output, expected);
        }
        qInfo("%d of %d corpus replies get their true verdict", trueVerdicts, corpusReplies);
    }

    void check_readsNamesFromStandardInput_andExitsZeroWhenAllAreDecided()
    {
        FakeWhoisServer server;
        server.SetResponder([](const QByteArray& query) {
            return FakeWhoisServer::Reply(query.startsWith("free") ? "No match for x\n"
                                                                   : "Domain Name: X\n");
        });
        const CliRun run = RunCli(CheckArguments(server), "www.free.com\r\n\r\ntaken.net\n");
        QCOMPARE(run.output, QByteArray("www.free.com\tAvailable!\ntaken.net\tTaken\n"));
        QCOMPARE(run.exitCode, 0);
    }

    // A slow generator in front: each line is asked as it arrives, not once the input ends.
    void check_answersStandardInputLineByLine()
    {
        FakeWhoisServer server;
        server.SetScript(FakeWhoisServer::Reply("No match for x\n"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), CacheHome());
        process.setProcessEnvironment(environment);
        process.start(
            QStringLiteral(QIRV_CLI_PATH),
            CheckArguments(server, {"--no-update", "--no-dns", "--no-store", "first.com", "-"}));
        QVERIFY(process.waitForStarted());
        process.write("www.second.com\n");
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).count('\n') == 2, 20000);
        QCOMPARE(output, QByteArray("first.com\tAvailable!\nwww.second.com\tAvailable!\n"));
        process.write("third.com\n");
        process.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(process.readAll(), QByteArray("third.com\tAvailable!\n"));
        QCOMPARE(process.exitCode(), 0);
    }

    void check_goesOnAfterAFailure()
    {
        FakeWhoisServer server;
        server.SetResponder([](const QByteArray& query) {
            return FakeWhoisServer::Reply(query.startsWith("quiet") ? "nothing to see\n"
                                                                    : "Domain Name: X\n");
        });
        const CliRun run = RunCli(CheckArguments(server, {"quiet.com", "nodot", "taken.com"}));
        // A name that needs no server is answered first; the others in their server's order.
        QCOMPARE(run.output, "nodot\tNot a domain name\nquiet.com\tNo verdict in the reply (" +
                                 server.Address() + ")\ntaken.com\tTaken\n");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(server.ConnectionCount(), 2);
    }

    void check_asksSuffixesWithoutWhoisOverRdap()
    {
        FakeRdapServer rdap;
        rdap.SetResponder([](const QByteArray& path) {
            return path.endsWith("free.info")
                       ? FakeRdapServer::Answer{404, {}, 0}
                       : FakeRdapServer::Answer{200, R"({"objectClassName":"domain","ldhName":")" +
                                                         path.split('/').back() + R"("})"};
        });
        const CliRun run =
            RunCli({"check", "--rdap-server", rdap.BaseUrl(), "www.free.info", "b\u00fccher.info"});
        QCOMPARE(run.output, QByteArray("www.free.info\tAvailable!\nb\xc3\xbc"
                                        "cher.info\tTaken\n"));
        QCOMPARE(rdap.paths,
                 (QList<QByteArray>{"/rdap/domain/free.info", "/rdap/domain/xn--bcher-kva.info"}));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(RunCli({"check", "--rdap-server", "ftp://x", "a.info"}).exitCode, 2);
    }

    // Format and shell characters are printed as they are, never obeyed; no label may hold them,
    // so such a name is never sent (and a registry's "no match" never makes it look free).
    void namesAreData_formatCharactersAndShellCharactersPassThroughUnchanged()
    {
        FakeWhoisServer server;
        server.SetScript(FakeWhoisServer::Reply("No match for x\n"));
        const CliRun run = RunCli(CheckArguments(
            server, {"%s%n%x.com", "$(touch /tmp/qirv-x);`id`.com", "www.hello-world!.com",
                     "www.a_b.com", "www.-x-.com", "free.com"}));
        // The second holds "/", as a URL would: it is not a name at all.
        QCOMPARE(run.output,
                 QByteArray("%s%n%x.com\tNot a domain name: '%' is not allowed\n"
                            "$(touch /tmp/qirv-x);`id`.com\tNot a domain name\n"
                            "www.hello-world!.com\tNot a domain name: '!' is not allowed\n"
                            "www.a_b.com\tNot a domain name: '_' is not allowed\n"
                            "www.-x-.com\tNot a domain name: '-' is not allowed at the start or "
                            "end of a label\n"
                            "free.com\tAvailable!\n"));
        QCOMPARE(server.Received(), (QList<QByteArray>{"free.com\n"}));
        QVERIFY(!QFile::exists("/tmp/qirv-x"));
    }

    // Every file the programs read is opened without waiting and refused unless it is a regular
    // file: a named pipe nobody writes to, an endless device or a folder is told at once, in one
    // line; the cached list of RDAP servers is passed over for the shipped one. Standard input
    // may be anything, but has its limits. ("<fifo>" and "<folder>" stand for such files.)
    void readers_refuseSpecialFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("inputFile");
        QTest::addColumn<QString>("cachedList");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        const QByteArray fifo = "it is a named pipe (FIFO), not a regular file\n";
        const QByteArray device = "it is a character device, not a regular file\n";
        const QByteArray folder = "it is a folder\n";
        const struct
        {
            const char* name;
            QStringList arguments;
            QByteArray error; // before the file's name
        } readers[] = {
            {"check --input", {"check", "--input"}, "qirv-cli check: cannot read "},
            {"classify", {"classify", "com"}, "qirv-cli classify: cannot read "},
            {"words", {"words"}, "qirv-cli words: cannot read "},
            {"generate --keywords-file",
             {"generate", "--keywords-file"},
             "qirv-cli generate: cannot read "},
            {"generate --suffixes",
             {"generate", "--keywords", "red", "--suffixes"},
             "qirv-cli generate: cannot read "},
        };
        for (const auto& reader : readers) {
            for (const auto& [file, shown, reason] :
                 {std::tuple{"<fifo>", QByteArray("<fifo>"), fifo},
                  std::tuple{"/dev/zero", QByteArray("/dev/zero"), device},
                  std::tuple{"<folder>", QByteArray("<folder>"), folder}}) {
                QTest::addRow("%s %s", reader.name, file)
                    << reader.arguments + QStringList{file} << QString() << QString() << 2
                    << QByteArray() << reader.error + shown + ": " + reason;
            }
        }
        QTest::newRow("check, names from an endless standard input")
            << QStringList{"check"} << "/dev/zero" << QString() << 1 << QByteArray()
            << QByteArray("qirv-cli check: standard input: line 1 is longer than 64 KiB");
        QTest::newRow("check --input -, an endless standard input")
            << QStringList{"check", "--input", "-"} << "/dev/zero" << QString() << 2 << QByteArray()
            << QByteArray("qirv-cli check: cannot read standard input: it is larger than 512 MiB");
        for (const char* cached : {"<fifo>", "/dev/zero", "<folder>"}) {
            QTest::addRow("servers, the cached list a link to %s", cached)
                << QStringList{"servers"} << QString() << QString(cached) << 0
                << QByteArray("The list downloaded to ") << QByteArray();
        }
    }

    void readers_refuseSpecialFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, inputFile);
        QFETCH(QString, cachedList);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        const auto real = [](QString text) {
            return text.replace("<fifo>", SpecialFiles() + "/fifo")
                .replace("<folder>", SpecialFiles() + "/folder");
        };
        for (QString& argument : arguments) {
            argument = real(argument);
        }
        error = real(QString::fromUtf8(error)).toUtf8();
        const CliRun run =
            RunCli(arguments, {}, {}, QStringLiteral(QIRV_CLI_PATH), false, inputFile,
                   cachedList.isEmpty() ? CacheHome() : CacheHomeWith(real(cachedList)));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.startsWith(output), run.output.constData());
        QVERIFY2(run.errors.startsWith(error), run.errors.constData());
    }

    // Failures of the programs' own input and output are told in one line, never an abort and
    // never a success; what cannot be a name is never sent, and a name never breaks its line.
    void commandLine_behavesAsAUnixTool_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("error");
        const QString cli = QStringLiteral(QIRV_CLI_PATH);
        QTest::newRow("a folder as the reply")
            << cli << QStringList{"classify", "com", "/tmp"} << QByteArray() << QString() << 2
            << QByteArray() << QByteArray("qirv-cli classify: cannot read /tmp: it is a folder\n");
        QTest::newRow("a long reply is read to its bound")
            << cli << QStringList{"classify", "com"} << QByteArray(2 << 20, 'x') << QString() << 1
            << QByteArray("No verdict\n") << QByteArray();
        // Standard input has limits too: a line past 64 KiB is refused with its number, and
        // nothing after it is read.
        QTest::newRow("a line past 64 KiB after a good one")
            << cli << QStringList{"check"}
            << QByteArray("nodot\n") + QByteArray(70000, 'x') + "\nlast\n"
            << QString() << 1 << QByteArray("nodot\tNot a domain name\n")
            << QByteArray("qirv-cli check: standard input: line 2 is longer than 64 KiB");
        QTest::newRow("a megabyte of NUL bytes without a line end")
            << cli << QStringList{"check"} << QByteArray(1 << 20, '\0') << QString() << 1
            << QByteArray() << QByteArray("qirv-cli check: standard input: line 1 is longer");
        // A NUL byte makes its line bad, and only that line; UTF-16 reads as UTF-8 does.
        QTest::newRow("a NUL byte in a names file")
            << cli << QStringList{"check", "--input", "-"}
            << QByteArray("nodot\nx\0y.com\nlast\n", 18) << QString() << 1
            << QByteArray("nodot\tNot a domain name\nlast\tNot a domain name\n")
            << QByteArray("qirv-cli check: 1 line of \"-\" could not be read and was left out: "
                          "line 2.\n");
        QTest::newRow("a UTF-16 names file")
            << cli << QStringList{"check", "--input", "-"}
            << QByteArray("\xFF\xFEn\0o\0d\0o\0t\0\r\0\n\0\xE9\0\n\0", 20) << QString() << 1
            << QByteArray("nodot\tNot a domain name\n\xC3\xA9\tNot a domain name\n")
            << QByteArray();
        QTest::newRow("control characters in a name are printed escaped")
            << cli << QStringList{"check", "a\x1b[2J.com", "b\u009b.com", "c\x7f.com"}
            << QByteArray() << QString() << 1
            << QByteArray("a\\x1b[2J.com\tNot a domain name: U+001B is not allowed\n"
                          "b\\u009b.com\tNot a valid international domain name: b\\u009b.com\n"
                          "c\\x7f.com\tNot a domain name: U+007F is not allowed\n")
            << QByteArray();
        QTest::newRow("a C1 control is escaped in JSON too")
            << cli << QStringList{"check", "--format", "json", "b\u009b.com"} << QByteArray()
            << QString() << 1 << QByteArray("{\"name\":\"b\\u009b.com\",") << QByteArray();
        QTest::newRow("stdin as --input and as names")
            << cli << QStringList{"check", "--input", "-", "-"} << QByteArray() << QString() << 2
            << QByteArray() << QByteArray("qirv-cli check: standard input is either");
        QTest::newRow("generate into a full disk")
            << cli << QStringList{"generate", "--keywords", "red"} << QByteArray() << "/dev/full"
            << 2 << QByteArray() << QByteArray("qirv-cli: cannot write to standard output");
        QTest::newRow("server into a full disk")
            << cli << QStringList{"server", "x.com"} << QByteArray() << "/dev/full" << 2
            << QByteArray() << QByteArray("qirv-cli: cannot write to standard output");
        QTest::newRow("- is standard input")
            << cli << QStringList{"check", "first", "-", "last"} << QByteArray("middle\n")
            << QString() << 1
            << QByteArray("first\tNot a domain name\nmiddle\tNot a domain name\nlast\tNot a "
                          "domain name\n")
            << QByteArray();
        QTest::newRow("URLs, addresses and empty labels are not names")
            << cli << QStringList{"check", "http://x.com", "x.com/", "1.2.3.4", "www..com"}
            << QByteArray() << QString() << 1
            << QByteArray("http://x.com\tNot a domain name\nx.com/\tNot a domain name\n"
                          "1.2.3.4\tNot a domain name\nwww..com\tNot a domain name\n")
            << QByteArray();
        QTest::newRow("a name with a tab or line break is printed escaped")
            << cli << QStringList{"check", "a\tb", "c\nd.com"} << QByteArray() << QString() << 1
            << QByteArray("a\\tb\tNot a domain name\nc\\nd.com\tNot a domain name\n")
            << QByteArray();
        QTest::newRow("a suffix given two servers")
            << cli << QStringList{"check",          "--whois-server",      ".com=127.0.0.1:4471",
                                  "--whois-server", ".COM=127.0.0.1:4472", "a.com"}
            << QByteArray() << QString() << 2 << QByteArray()
            << QByteArray("qirv-cli check: Two servers for .com: \"--whois-server "
                          ".com=127.0.0.1:4471\" and \"--whois-server .COM=127.0.0.1:4472\"\n");
        QTest::newRow("a suffix given a server of each protocol")
            << cli
            << QStringList{"server",         "--rdap-server",        ".info=http://127.0.0.1:4473/",
                           "--whois-server", ".info=127.0.0.1:4471", "a.info"}
            << QByteArray() << QString() << 2 << QByteArray()
            << QByteArray("qirv-cli server: Two servers for .info: \"--whois-server "
                          ".info=127.0.0.1:4471\" and \"--rdap-server "
                          ".info=http://127.0.0.1:4473/\"\n");
        QTest::newRow("options before the command")
            << cli << QStringList{"--jobs", "2", "check", "nodot"} << QByteArray() << QString() << 1
            << QByteArray("nodot\tNot a domain name\n") << QByteArray();
        QTest::newRow("an unknown option says where help is")
            << cli << QStringList{"check", "--fast"} << QByteArray() << QString() << 2
            << QByteArray()
            << QByteArray("qirv-cli check: Unknown option 'fast'.\nTry 'qirv-cli check --help'.");
        QTest::newRow("the window's version without a display")
            << QStringLiteral(QIRV_PATH) << QStringList{"--version"} << QByteArray() << QString()
            << 0 << QByteArray("qirv ") << QByteArray();
        QTest::newRow("the window's help without a display")
            << QStringLiteral(QIRV_PATH) << QStringList{"--help"} << QByteArray() << QString() << 0
            << QByteArray("Usage: ") << QByteArray();
    }
    void commandLine_behavesAsAUnixTool()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, outputFile);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, error);
        const CliRun run = RunCli(arguments, input, outputFile, program);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.startsWith(output), run.output.constData());
        QVERIFY2(run.errors.startsWith(error), run.errors.constData());
    }

    // The box's text on one line, and after it who failed and the system's reason.
    void check_printsTheErrorBoxOnOneLine_withServerAndCause()
    {
        const QString address = "127.0.0.1:" + QString::number(ClosedLocalPort());
        const CliRun run = RunCli({"check", "--whois-server", address, "a.com", "b.com"});
        const QByteArray failure =
            "\tWinsock Error: Connection Failure! (" + address.toUtf8() + ": connection refused)\n";
        QCOMPARE(run.output, "a.com" + failure + "b.com" + failure);
        QCOMPARE(run.exitCode, 1);

        // Thousands of connections that fail at once end promptly, each answered once: the next
        // query never starts inside the last one's failure.
        QByteArray names;
        for (int number = 0; number < 5000; ++number) {
            names += "n" + QByteArray::number(number) + ".com\n";
        }
        const CliRun many = RunCli({"check", "--whois-server", address}, names);
        QCOMPARE(many.exitCode, 1);
        QCOMPARE(many.output.count(failure), 5000);
    }

    // A check cut short by a signal writes every row it had not answered as it stood, so that its
    // output read back with --input holds every name of the run.
    void check_cutShortBySignal_writesEveryRowLeft_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("format");
        QTest::newRow("Ctrl-C, csv") << SIGINT << "csv";
        QTest::newRow("SIGTERM, json") << SIGTERM << "json";
    }
    void check_cutShortBySignal_writesEveryRowLeft()
    {
        QFETCH(int, signal);
        QFETCH(QString, format);
        FakeWhoisServer server;
        server.SetResponder([](const QByteArray& query) {
            return query.startsWith("quick") ? FakeWhoisServer::Reply("Domain Name: X\n")
                                             : FakeWhoisServer::Silent();
        });
        QTemporaryDir folder;
        const QString input = folder.filePath("run.csv");
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,status,checked\nquick.com,Pending,true\nslow.com,Pending,true\n"
                   "old.com,Taken,false\n");
        file.close();
        QProcess process;
        process.start(QStringLiteral(QIRV_CLI_PATH),
                      {"--no-update", "--no-dns", "--no-store", "check", "--whois-server",
                       QString::fromLatin1(server.Address()), "--format", format, "--input", input,
                       "late.com"});
        QByteArray answered;
        QTRY_VERIFY((answered += process.readAllStandardOutput()).contains("quick.com"));
        QTRY_VERIFY(server.Received().contains("slow.com\n"));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 130);
        const QByteArray rest = process.readAllStandardOutput();
        QVERIFY2(rest.contains("slow.com") && rest.contains("late.com") &&
                     rest.contains("Pending") && !rest.contains("quick.com"),
                 rest.constData());
    }

    // Once nobody reads the results, nothing more is asked.
    void check_stopsAskingWhenItsOutputCloses()
    {
        FakeWhoisServer server;
        server.SetScript({{{"Domain Name: X\n", 50}}});
        QByteArray names;
        for (int number = 0; number < 300; ++number) {
            names += "n" + QByteArray::number(number) + ".com\n";
        }
        const CliRun run = RunCli({"-c",
                                   "set -o pipefail; \"$0\" --no-update --no-dns --no-store check "
                                   "--whois-server " +
                                       QString::fromLatin1(server.Address()) + " | head -1",
                                   QStringLiteral(QIRV_CLI_PATH)},
                                  names, {}, QStringLiteral("/bin/bash"));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains("standard output was closed"), run.errors.constData());
        QVERIFY2(server.ConnectionCount() < 100, QByteArray::number(server.ConnectionCount()));
    }

    // A second check takes the first one's verdicts without asking, with the server and time
    // they were given; a name without a verdict is asked again. History lists every answer.
    void check_remembersVerdictsForTheNextRun()
    {
        FakeWhoisServer server;
        server.SetResponder([](const QByteArray& query) {
            return FakeWhoisServer::Reply(query.startsWith("quiet")   ? "nothing to see\n"
                                          : query.startsWith("taken") ? "Domain Name: X\n"
                                                                      : "No match for x\n");
        });
        const QStringList check = CheckArguments(
            server, {"--max-age", "taken=30d,available=1h", "--format", "csv",
                     "taken.remembered.com", "free.remembered.com", "quiet.remembered.com"});
        const CliRun first = RunCli(check);
        const CliRun second = RunCli(check);
        QCOMPARE(server.Received().size(), 4);
        QCOMPARE(second.exitCode, 1);
        for (const QByteArray& line : first.output.split('\n')) {
            if (line.startsWith("taken") || line.startsWith("free")) {
                QVERIFY2(second.output.contains(line + '\n'), second.output.constData());
            }
        }
        QVERIFY(second.errors.isEmpty());

        // Available for no time at all: asked again.
        RunCli(CheckArguments(server, {"--max-age", "available=0s", "free.remembered.com"}));
        QCOMPARE(server.Received().size(), 5);

        const CliRun history =
            RunCli({"history", "www.QUIET.remembered.com", "taken.remembered.com"});
        const QByteArray asked = "\t" + server.Address() + "\n";
        QCOMPARE(history.output.count("quiet.remembered.com\t"), 2);
        QCOMPARE(history.output.count("\tNo Answer" + asked), 2);
        QVERIFY(history.output.endsWith("\tTaken" + asked));
        QCOMPARE(history.exitCode, 0);
        QCOMPARE(RunCli({"history", "never.remembered.com"}).exitCode, 1);
    }

    // Two checks writing to one store at once: each waits for the other's transaction, and
    // every answer of both is kept.
    void check_twoRunsAtOnce_loseNoAnswer()
    {
        FakeWhoisServer server;
        server.SetScript(FakeWhoisServer::Reply("No match for x\n"));
        QList<QProcess*> runs;
        QStringList everyName;
        for (const QString prefix : {"left", "right"}) {
            QByteArray names;
            for (int number = 0; number < 1500; ++number) {
                everyName << prefix + QString::number(number) + ".together.com";
                names += everyName.constLast().toUtf8() + '\n';
            }
            auto* process = new QProcess(this);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), CacheHome());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
            process->setProcessEnvironment(environment);
            process->start(
                QStringLiteral(QIRV_CLI_PATH),
                CheckArguments(server, {"--no-update", "--no-dns", "--max-age", "taken=30d"}));
            QVERIFY(process->waitForStarted());
            process->write(names);
            process->closeWriteChannel();
            runs << process;
        }
        for (QProcess* process : runs) {
            QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 60000);
            QCOMPARE(process->exitCode(), 0);
            QCOMPARE(process->readAllStandardError(), QByteArray());
            process->deleteLater();
        }
        const CliRun history = RunCli(QStringList{"history"} + everyName);
        QCOMPARE(history.output.count('\n'), 3000);
        QCOMPARE(history.exitCode, 0);
    }
};

QIRV_TEST(CliTest);
#include "CliTest.moc"
