#include "entry/mod_it_main.h"
#include "platform/base/velbase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

namespace {

// Expects the statement to raise a DatabaseFailure; returns its description.
template <class F>
QString databaseFailure(F&& statement) {
  try {
    statement();
  } catch (const RuntimeError& e) {
    if (e.number() != errnum::DatabaseFailure)
      return QStringLiteral("unexpected error number %1").arg(e.number());
    return e.description();
  }
  return QStringLiteral("no error");
}

}  // namespace

class TestVelBase : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  VelBaseOptions optionsIn(const QString& sub) const {
    VelBaseOptions options;
    options.suiteHome = dir_.path() + QLatin1Char('/') + sub;
    options.connectionString = QStringLiteral("sqlite:") + dir_.path() + QStringLiteral("/store.db");
    return options;
  }

 private slots:
  void parsesConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mariaDb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    const auto sqlite = [](const char* name, const char* text, const char* path) {
      QTest::newRow(name) << QString::fromUtf8(text) << false << QString::fromUtf8(path) << QString()
                          << QString() << QString() << 3306 << QString();
    };
    const auto maria = [](const char* name, const char* text, const char* user, const char* password,
                          const char* host, int port, const char* database) {
      QTest::newRow(name) << QString::fromUtf8(text) << true << QString() << QString::fromUtf8(user)
                          << QString::fromUtf8(password) << QString::fromUtf8(host) << port
                          << QString::fromUtf8(database);
    };
    sqlite("sqlite file", "sqlite:/var/lib/velmar/Velmar.db", "/var/lib/velmar/Velmar.db");
    sqlite("sqlite url form", "sqlite:///tmp/a b.db", "/tmp/a b.db");
    maria("mysql full", "mysql://velmar:s3cret@db.office.lan:3307/velmar", "velmar", "s3cret",
          "db.office.lan", 3307, "velmar");
    maria("default port", "mysql://root:pw@127.0.0.1/tax", "root", "pw", "127.0.0.1", 3306, "tax");
    maria("percent-encoded", "mysql://ca%20user:p%40ss%3Aw%25d@host:3306/db", "ca user", "p@ss:w%d", "host",
          3306, "db");
    maria("raw @ in password", "mysql://u:a@b@host/db", "u", "a@b", "host", 3306, "db");
    maria("no password", "mysql://reader@host/db", "reader", "", "host", 3306, "db");
    maria("ipv6", "mysql://u:p@[::1]:3310/db", "u", "p", "::1", 3310, "db");
    maria("mariadb scheme, any case", "MariaDB://u:p@h:1/d", "u", "p", "h", 1, "d");
  }
  void parsesConnectionStrings() {
    QFETCH(QString, text);
    QFETCH(bool, mariaDb);
    const StoreAddress a = ParseStoreAddress(text);
    QCOMPARE(a.backend == StoreBackend::MariaDB, mariaDb);
    QTEST(a.path, "path");
    QTEST(a.user, "user");
    QTEST(a.password, "password");
    QTEST(a.host, "host");
    QTEST(a.port, "port");
    QTEST(a.database, "database");
    if (!a.password.isEmpty())
      QVERIFY(!a.redacted().contains(a.password));
  }

  void refusesBadConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown scheme") << "postgres://u:topsecret@h/db";
    QTest::newRow("no scheme") << "/tmp/file.db";
    QTest::newRow("empty") << "";
    QTest::newRow("sqlite without file") << "sqlite:";
    QTest::newRow("mysql without slashes") << "mysql:u:topsecret@h/db";
    QTest::newRow("no database") << "mysql://u:topsecret@h:3306";
    QTest::newRow("no host") << "mysql://u:topsecret@/db";
    QTest::newRow("port out of range") << "mysql://u:topsecret@h:70000/db";
    QTest::newRow("port not a number") << "mysql://u:topsecret@h:x1/db";
  }
  void refusesBadConnectionStrings() {
    QFETCH(QString, text);
    const QString message = databaseFailure([&] { ParseStoreAddress(text); });
    QVERIFY2(message != u"no error" && !message.startsWith(u"unexpected"), qPrintable(message));
    QVERIFY(!message.contains(u"topsecret"));
    VelBaseOptions options = optionsIn(QStringLiteral("bad"));
    options.connectionString = text;
    if (!text.isEmpty())  // an empty string means the embedded default store
      QCOMPARE(databaseFailure([&] { VelBase base(options); }), message);
  }

  void unreachableServerGivesTheDriversText() {
    VelBaseOptions options = optionsIn(QStringLiteral("unreachable"));
    options.connectionString = QStringLiteral("mysql://u:topsecret@127.0.0.1:1/db");
    const QString message = databaseFailure([&] { VelBase base(options); });
    QVERIFY2(message.contains(u"127.0.0.1"), qPrintable(message));
    QVERIFY(!message.contains(u"topsecret"));
  }

  void emptyConnectionStringOpensEmbeddedStore() {
    VelBaseOptions options = optionsIn(QStringLiteral("embedded"));
    options.connectionString.clear();
    VelBase base(options);
    base.ConQuery(QStringLiteral("CREATE TABLE T (a int)"));
    QVERIFY(QFile::exists(options.suiteHome + QStringLiteral("/Data/Velmar.db")));
  }

  void phone4MobileNumber_data() {
    QTest::addColumn<QString>("phone4");
    QTest::addColumn<QString>("mobile");
    const auto row = [](const char* phone4, const char* mobile) {
      QTest::newRow(*phone4 ? phone4 : "empty") << QString::fromUtf8(phone4) << QString::fromUtf8(mobile);
    };
    row("9876543210", "9876543210");
    row("O:2345678 M:98765 43210", "9876543210");
    row("+91-9876543210", "9876543210");
    row("919876543210", "9876543210");
    row("09876543210", "9876543210");
    row("Mob 6000012345", "6000012345");
    row("1234567890", "");
    row("5876543210", "");
    row("R 022-2345678", "");
    row("0484 2345678", "");
    row("022-2345678, 9876543210", "9876543210");
    row("2345678 9876543210", "9876543210");
    row("98765-43210 / 91234 56789", "9876543210");
    row("9876543210 9123456789", "9876543210");
    row("98765  43210", "");
    row("98765432101", "");
    row("987654321", "");
    row("", "");
    row("Off:022 2345 6789,Mob:9820012345(Home)", "9820012345");
    row("९८७६५४३२१० 9123456789", "9123456789");
  }
  void phone4MobileNumber() {
    QFETCH(QString, phone4);
    QFETCH(QString, mobile);
    VelBase base(optionsIn(QStringLiteral("phone")));
    QCOMPARE(base.GetPhone4MobNo(phone4, QStringLiteral("M")), mobile);
    QCOMPARE(base.GetPhone4MobNo(phone4, QStringLiteral("O")), QString());
  }

  void checksVersions_data() {
    QTest::addColumn<bool>("withFunction");
    QTest::addColumn<QString>("moduleVersion");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("no module version") << false << QString() << true;
    QTest::newRow("same") << true << QStringLiteral("2.26.3") << true;
    QTest::newRow("older module") << true << QStringLiteral("2.26.2") << false;
    QTest::newRow("empty module version") << true << QString() << false;
  }
  void checksVersions() {
    QFETCH(bool, withFunction);
    QFETCH(QString, moduleVersion);
    VelBaseOptions options = optionsIn(QStringLiteral("version"));
    if (withFunction)
      options.moduleVersion = [moduleVersion] { return moduleVersion; };
    VelBase base(options);
    QTEST(base.CheckDllsVersion(true), "compatible");
  }

  void createsFolders() {
    VelBaseOptions options = optionsIn(QStringLiteral("home/Velmar/"));
    VelBase base(options);
    const QString home = dir_.path() + QStringLiteral("/home/Velmar");
    QCOMPARE(base.ExePath(), home);
    QCOMPARE(base.vTmpPath(), home + QStringLiteral("/Temp/"));
    QCOMPARE(base.DocPath(), home + QStringLiteral("/Documents"));
    QVERIFY(QDir(base.ExePath()).exists());
    QVERIFY(QDir(base.vTmpPath()).exists());
    QVERIFY(QDir(base.DocPath()).exists());
  }

  void suiteHomeFromEnvironment() {
    const QString fromEnv = dir_.path() + QStringLiteral("/env-home");
    qputenv("KESTREL_SUITE_HOME", fromEnv.toUtf8());
    const QString resolved = VelBase::ResolveSuiteHome({});
    const QString configured = VelBase::ResolveSuiteHome(dir_.path() + QStringLiteral("/given"));
    qunsetenv("KESTREL_SUITE_HOME");
    QCOMPARE(resolved, fromEnv);
    QCOMPARE(configured, dir_.path() + QStringLiteral("/given"));
    QVERIFY(VelBase::ResolveSuiteHome({}).endsWith(u"/Velmar"));
  }

  void settingsRoundTrip_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const auto row = [](const char* name, const char* section, const char* key, const char* value) {
      QTest::newRow(name) << QString::fromUtf8(section) << QString::fromUtf8(key) << QString::fromUtf8(value);
    };
    row("commas and equals", "ITRDEFSETUP", "List", "a,b = c; d");
    row("non-ASCII", "ITRDEFSETUP", "Name", "राजेश शर्मा 😀");
    row("empty value", "ITRDEFSETUP", "Blank", "");
    row("blanks at the ends", "Other Section", "Key With Blanks", "  padded  ");
    row("quote and backslash", "ITRDEFSETUP", "Odd", "a\"b\\c'd");
  }
  void settingsRoundTrip() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    VelBase base(optionsIn(QStringLiteral("ini")));
    const QString file = base.DocPath() + QStringLiteral("/ITRELFdefCongi.ini");
    base.SaveSettingINI(section, key, value, file);
    QCOMPARE(base.GetSettingINI(section, key, QStringLiteral("default"), file), value);
    QCOMPARE(base.GetSettingINI(section, key + QStringLiteral("x"), QStringLiteral("default"), file),
             QStringLiteral("default"));
    QCOMPARE(base.GetSettingINI(section + QStringLiteral("x"), key, QStringLiteral("default"), file),
             QStringLiteral("default"));
  }

  void settingsWrittenByHandAreRead() {
    VelBase base(optionsIn(QStringLiteral("ini")));
    const QString file = base.DocPath() + QStringLiteral("/hand.ini");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[ITRDEFSETUP]\nPriMail=a@example.com\nList=x, y\n");
    f.close();
    QCOMPARE(base.GetSettingINI(QStringLiteral("ITRDEFSETUP"), QStringLiteral("PriMail"), {}, file),
             QStringLiteral("a@example.com"));
    QCOMPARE(base.GetSettingINI(QStringLiteral("ITRDEFSETUP"), QStringLiteral("List"), {}, file),
             QStringLiteral("x, y"));
    const QString missing = base.DocPath() + QStringLiteral("/missing.ini");
    QCOMPARE(base.GetSettingINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt"), missing),
             QStringLiteral("dflt"));
    QVERIFY(!QFile::exists(missing));
  }

  void refreshesClientList() {
    int calls = 0;
    VelBaseOptions options = optionsIn(QStringLiteral("refresh"));
    options.refreshClientList = [&calls] { ++calls; };
    VelBase base(options);
    base.RefreshClList();
    base.RefreshClList();
    QCOMPARE(calls, 2);
    QCOMPARE(base.refreshCount(), 2);
    VelBase without(optionsIn(QStringLiteral("refresh")));
    without.RefreshClList();
    QCOMPARE(without.refreshCount(), 1);
  }

  void registersUnderProgId() {
    VelBaseOptions options = optionsIn(QStringLiteral("registered"));
    options.moduleVersion = [] { return QStringLiteral("0.1"); };
    registerVelBase(options);
    auto base = CreateObject<BaseComponent>(QStringLiteral("VelBase.ClsMain"));
    QVERIFY(dynamic_cast<VelBase*>(base.get()));
    QVERIFY(!base->CheckDllsVersion(true));
    QCOMPARE(base->ExePath(), options.suiteHome);
    ObjectRegistry::instance().unregister(QStringLiteral("VelBase.ClsMain"));
  }
};

QTEST_MAIN(TestVelBase)
#include "tst_velbase.moc"
