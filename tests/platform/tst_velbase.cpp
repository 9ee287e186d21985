#include "entry/mod_it_main.h"
#include "platform/base/velbase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;
using namespace Qt::StringLiterals;

namespace {

// Expects the statement to raise a DatabaseFailure; returns its description.
template <class F>
QString databaseFailure(F&& statement) {
  try {
    statement();
  } catch (const RuntimeError& e) {
    if (e.number() != errnum::DatabaseFailure)
      return u"unexpected error number %1"_s.arg(e.number());
    return e.description();
  }
  return u"no error"_s;
}

}  // namespace

class TestVelBase : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  VelBaseOptions optionsIn(const QString& sub) const {
    VelBaseOptions options;
    options.suiteHome = dir_.path() + u"/"_s + sub;
    options.connectionString = u"sqlite:"_s + dir_.path() + u"/store.db"_s;
    return options;
  }

 private slots:
  void parsesConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parts");  // the file, or user|password|host|port|database
    QTest::newRow("sqlite file") << "sqlite:/var/lib/velmar/Velmar.db"
                                 << "/var/lib/velmar/Velmar.db";
    QTest::newRow("sqlite url form") << "sqlite:///tmp/a b.db"
                                     << "/tmp/a b.db";
    QTest::newRow("default port") << "mysql://root:pw@127.0.0.1/tax"
                                  << "root|pw|127.0.0.1|3306|tax";
    QTest::newRow("percent-encoded") << "mysql://ca%20user:p%40ss%3Aw%25d@host:3307/db"
                                     << "ca user|p@ss:w%d|host|3307|db";
    QTest::newRow("raw @ in password") << "mysql://u:a@b@host/db"
                                       << "u|a@b|host|3306|db";
    QTest::newRow("no password") << "mysql://reader@host/db"
                                 << "reader||host|3306|db";
    QTest::newRow("ipv6") << "mysql://u:p@[::1]:3310/db"
                          << "u|p|::1|3310|db";
    QTest::newRow("mariadb scheme, any case") << "MariaDB://u:p@h:1/d"
                                              << "u|p|h|1|d";
  }
  void parsesConnectionStrings() {
    QFETCH(QString, text);
    QFETCH(QString, parts);
    const StoreAddress a = ParseStoreAddress(text);
    QCOMPARE(a.backend == StoreBackend::MariaDB, parts.contains(u'|'));
    const QStringList server{a.user, a.password, a.host, QString::number(a.port), a.database};
    QCOMPARE(parts.contains(u'|') ? server.join(u'|') : a.path, parts);
    if (!a.password.isEmpty())
      QVERIFY(!a.redacted().contains(a.password));
  }

  void refusesBadConnectionStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown scheme") << "postgres://u:topsecret@h/db";
    QTest::newRow("empty") << "";
    QTest::newRow("sqlite without file") << "sqlite:";
    QTest::newRow("mysql without slashes") << "mysql:u:topsecret@h/db";
    QTest::newRow("no database") << "mysql://u:topsecret@h:3306";
    QTest::newRow("no host") << "mysql://u:topsecret@/db";
    QTest::newRow("port out of range") << "mysql://u:topsecret@h:70000/db";
  }
  void refusesBadConnectionStrings() {
    QFETCH(QString, text);
    const QString message = databaseFailure([&] { ParseStoreAddress(text); });
    QVERIFY2(message != u"no error" && !message.startsWith(u"unexpected"), qPrintable(message));
    QVERIFY(!message.contains(u"topsecret"));
    VelBaseOptions options = optionsIn(u"bad"_s);
    options.connectionString = text;
    if (!text.isEmpty())  // an empty string means the embedded default store
      QCOMPARE(databaseFailure([&] { VelBase base(options); }), message);
  }

  void unreachableServerGivesTheDriversText() {
    VelBaseOptions options = optionsIn(u"unreachable"_s);
    options.connectionString = u"mysql://u:topsecret@127.0.0.1:1/db"_s;
    const QString message = databaseFailure([&] { VelBase base(options); });
    QVERIFY2(message.contains(u"127.0.0.1"), qPrintable(message));
    QVERIFY(!message.contains(u"topsecret"));
  }

  void emptyConnectionStringOpensEmbeddedStore() {
    VelBaseOptions options = optionsIn(u"embedded"_s);
    options.connectionString.clear();
    VelBase(options).ConQuery(u"CREATE TABLE T (a int)"_s);
    QVERIFY(QFile::exists(options.suiteHome + u"/Data/Velmar.db"_s));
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
    row("5876543210", "");
    row("0484 2345678", "");
    row("022-2345678, 9876543210", "9876543210");
    row("98765-43210 / 91234 56789", "9876543210");
    row("98765  43210", "");
    row("98765432101", "");
    row("", "");
    row("Off:022 2345 6789,Mob:9820012345(Home)", "9820012345");
    row("९८७६५४३२१० 9123456789", "9123456789");
  }
  void phone4MobileNumber() {
    QFETCH(QString, phone4);
    QFETCH(QString, mobile);
    VelBase base(optionsIn(u"phone"_s));
    QCOMPARE(base.GetPhone4MobNo(phone4, u"M"_s), mobile);
    QCOMPARE(base.GetPhone4MobNo(phone4, u"O"_s), QString());
  }

  void checksVersions_data() {
    QTest::addColumn<bool>("withFunction");
    QTest::addColumn<QString>("moduleVersion");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("no module version") << false << QString() << true;
    QTest::newRow("same") << true << u"2.26.3"_s << true;
    QTest::newRow("older module") << true << u"2.26.2"_s << false;
    QTest::newRow("empty module version") << true << QString() << false;
  }
  void checksVersions() {
    QFETCH(bool, withFunction);
    QFETCH(QString, moduleVersion);
    VelBaseOptions options = optionsIn(u"version"_s);
    if (withFunction)
      options.moduleVersion = [moduleVersion] { return moduleVersion; };
    QTEST(VelBase(options).CheckDllsVersion(true), "compatible");
  }

  void createsFolders() {
    VelBase base(optionsIn(u"home/Velmar/"_s));
    const QString home = dir_.path() + u"/home/Velmar"_s;
    QCOMPARE(base.ExePath(), home);
    QCOMPARE(base.vTmpPath(), home + u"/Temp/"_s);
    QCOMPARE(base.DocPath(), home + u"/Documents"_s);
    for (const QString& path : {base.ExePath(), base.vTmpPath(), base.DocPath()})
      QVERIFY2(QDir(path).exists(), qPrintable(path));
  }

  void suiteHomeFromEnvironment() {
    const QString fromEnv = dir_.path() + u"/env-home"_s;
    qputenv("KESTREL_SUITE_HOME", fromEnv.toUtf8());
    const QString resolved = VelBase::ResolveSuiteHome({});
    const QString configured = VelBase::ResolveSuiteHome(dir_.path() + u"/given"_s);
    qunsetenv("KESTREL_SUITE_HOME");
    QCOMPARE(resolved, fromEnv);
    QCOMPARE(configured, dir_.path() + u"/given"_s);
    QVERIFY(VelBase::ResolveSuiteHome({}).endsWith(u"/Velmar"));
  }

  void settingsRoundTrip_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("commas and equals") << "ITRDEFSETUP"
                                       << "List"
                                       << "a,b = c; d";
    QTest::newRow("non-ASCII") << "ITRDEFSETUP"
                               << "Name"
                               << "राजेश शर्मा 😀";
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
    VelBase base(optionsIn(u"ini"_s));
    const QString file = base.DocPath() + u"/ITRELFdefCongi.ini"_s;
    base.SaveSettingINI(section, key, value, file);
    QCOMPARE(base.GetSettingINI(section, key, u"default"_s, file), value);
    QCOMPARE(base.GetSettingINI(section, key + u"x"_s, u"default"_s, file), u"default"_s);
    QCOMPARE(base.GetSettingINI(section + u"x"_s, key, u"default"_s, file), u"default"_s);
  }

  void settingsWrittenByHandAreRead() {
    VelBase base(optionsIn(u"ini"_s));
    const QString file = base.DocPath() + u"/hand.ini"_s;
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[ITRDEFSETUP]\nPriMail=a@example.com\nList=x, y\n");
    f.close();
    QCOMPARE(base.GetSettingINI(u"ITRDEFSETUP"_s, u"PriMail"_s, {}, file), u"a@example.com"_s);
    QCOMPARE(base.GetSettingINI(u"ITRDEFSETUP"_s, u"List"_s, {}, file), u"x, y"_s);
    const QString missing = base.DocPath() + u"/missing.ini"_s;
    QCOMPARE(base.GetSettingINI(u"S"_s, u"K"_s, u"dflt"_s, missing), u"dflt"_s);
    QVERIFY(!QFile::exists(missing));
  }

  void refreshesClientList() {
    int calls = 0;
    VelBaseOptions options = optionsIn(u"refresh"_s);
    options.refreshClientList = [&calls] { ++calls; };
    VelBase base(options);
    base.RefreshClList();
    base.RefreshClList();
    QCOMPARE(calls, 2);
    QCOMPARE(base.refreshCount(), 2);
    VelBase without(optionsIn(u"refresh"_s));
    without.RefreshClList();
    QCOMPARE(without.refreshCount(), 1);
  }

  void registersUnderProgId() {
    VelBaseOptions options = optionsIn(u"registered"_s);
    options.moduleVersion = [] { return u"0.1"_s; };
    registerVelBase(options);
    auto base = CreateObject<BaseComponent>(u"VelBase.ClsMain"_s);
    QVERIFY(dynamic_cast<VelBase*>(base.get()));
    QVERIFY(!base->CheckDllsVersion(true));
    QCOMPARE(base->ExePath(), options.suiteHome);
    ObjectRegistry::instance().unregister(u"VelBase.ClsMain"_s);
  }
};

QTEST_MAIN(TestVelBase)
#include "tst_velbase.moc"
