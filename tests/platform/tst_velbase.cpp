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
    QTest::newRow("sqlite file") << "sqlite:/var/lib/velmar/Velmar.db" << false << "/var/lib/velmar/Velmar.db"
                                 << ""
                                 << ""
                                 << "" << 3306 << "";
    QTest::newRow("sqlite url form") << "sqlite:///tmp/a b.db" << false << "/tmp/a b.db"
                                     << ""
                                     << ""
                                     << "" << 3306 << "";
    QTest::newRow("mysql full") << "mysql://velmar:s3cret@db.office.lan:3307/velmar" << true << ""
                                << "velmar"
                                << "s3cret"
                                << "db.office.lan" << 3307 << "velmar";
    QTest::newRow("default port") << "mysql://root:pw@127.0.0.1/tax" << true << ""
                                  << "root"
                                  << "pw"
                                  << "127.0.0.1" << 3306 << "tax";
    QTest::newRow("percent-encoded") << "mysql://ca%20user:p%40ss%3Aw%25d@host:3306/db" << true << ""
                                     << "ca user"
                                     << "p@ss:w%d"
                                     << "host" << 3306 << "db";
    QTest::newRow("raw @ in password") << "mysql://u:a@b@host/db" << true << ""
                                       << "u"
                                       << "a@b"
                                       << "host" << 3306 << "db";
    QTest::newRow("no password") << "mysql://reader@host/db" << true << ""
                                 << "reader"
                                 << ""
                                 << "host" << 3306 << "db";
    QTest::newRow("ipv6") << "mysql://u:p@[::1]:3310/db" << true << ""
                          << "u"
                          << "p"
                          << "::1" << 3310 << "db";
    QTest::newRow("mariadb scheme, any case") << "MariaDB://u:p@h:1/d" << true << ""
                                              << "u"
                                              << "p"
                                              << "h" << 1 << "d";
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
    QTest::newRow("plain") << "9876543210"
                           << "9876543210";
    QTest::newRow("landline then spaced mobile") << "O:2345678 M:98765 43210"
                                                 << "9876543210";
    QTest::newRow("+91 and hyphen") << "+91-9876543210"
                                    << "9876543210";
    QTest::newRow("+91 blank") << "+91 98765 43210"
                               << "9876543210";
    QTest::newRow("91 without plus") << "919876543210"
                                     << "9876543210";
    QTest::newRow("trunk zero") << "09876543210"
                                << "9876543210";
    QTest::newRow("starts with 6") << "Mob 6000012345"
                                   << "6000012345";
    QTest::newRow("not a mobile start") << "1234567890"
                                        << "";
    QTest::newRow("starts with 5") << "5876543210"
                                   << "";
    QTest::newRow("landline only") << "R 022-2345678"
                                   << "";
    QTest::newRow("four-digit STD landline") << "0484 2345678"
                                             << "";
    QTest::newRow("landline, then mobile") << "022-2345678, 9876543210"
                                           << "9876543210";
    QTest::newRow("landline blank mobile") << "2345678 9876543210"
                                           << "9876543210";
    QTest::newRow("first of two mobiles") << "98765-43210 / 91234 56789"
                                          << "9876543210";
    QTest::newRow("two mobiles one blank apart") << "9876543210 9123456789"
                                                 << "9876543210";
    QTest::newRow("double blank splits") << "98765  43210"
                                         << "";
    QTest::newRow("eleven digits") << "98765432101"
                                   << "";
    QTest::newRow("too long a run") << "98765432101234"
                                    << "";
    QTest::newRow("nine digits") << "987654321"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters around") << "Off:022 2345 6789,Mob:9820012345(Home)"
                                    << "9820012345";
    QTest::newRow("non-ASCII digits ignored") << "९८७६५४३२१० 9123456789"
                                              << "9123456789";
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
    QTest::newRow("no module version") << false << "" << true;
    QTest::newRow("same") << true << "2.26.3" << true;
    QTest::newRow("older module") << true << "2.26.2" << false;
    QTest::newRow("empty module version") << true << "" << false;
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
    QTest::newRow("plain") << "ITRDEFSETUP"
                           << "PriMob"
                           << "9876543210";
    QTest::newRow("commas and equals") << "ITRDEFSETUP"
                                       << "List"
                                       << "a,b = c; d";
    QTest::newRow("non-ASCII") << "ITRDEFSETUP"
                               << "Name"
                               << "राजेश शर्मा 😀";
    QTest::newRow("empty value") << "ITRDEFSETUP"
                                 << "Blank"
                                 << "";
    QTest::newRow("blanks at the ends") << "Other Section"
                                        << "Key With Blanks"
                                        << "  padded  ";
    QTest::newRow("quote and backslash") << "ITRDEFSETUP"
                                         << "Odd"
                                         << "a\"b\\c'd";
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

  void settingsDefaultWithoutFile() {
    VelBase base(optionsIn(QStringLiteral("ini")));
    const QString file = base.DocPath() + QStringLiteral("/missing.ini");
    QCOMPARE(base.GetSettingINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt"), file),
             QStringLiteral("dflt"));
    QVERIFY(!QFile::exists(file));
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
