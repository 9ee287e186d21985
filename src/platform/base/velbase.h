#pragma once

#include "platform/base/sql_store.h"
#include "store/base_component.h"

#include <functional>
#include <memory>

namespace kestrel {

struct VelBaseOptions {
  // "sqlite:/path/file.db" or "mysql://user:password@host:port/database"; empty means the
  // embedded store "<suite home>/Data/Velmar.db".
  QString connectionString;
  // The suite's program folder; empty means $KESTREL_SUITE_HOME, else "<generic data>/Velmar".
  QString suiteHome;
  QString suiteVersion = QStringLiteral("2.26.3");
  // The module's version, compared with suiteVersion by CheckDllsVersion (none: always true).
  std::function<QString()> moduleVersion;
  // Called by RefreshClList: the suite reloads its own client list.
  std::function<void()> refreshClientList;
};

// The suite's base component on QtSql: one connection to the suite's store, the suite's
// folders, its settings files and the screen's scale factors.
class VelBase final : public BaseComponent {
 public:
  // Opens the store; a failure raises RuntimeError.
  explicit VelBase(VelBaseOptions options = {});
  ~VelBase() override;

  bool CheckDllsVersion(bool checkAll) override;

  void ConQuery(const QString& sql) override;
  DbConnection* DBObj() override;
  void RecordsetQuery(std::unique_ptr<Recordset>& rs, const QString& sqlOrTable, DbConnection* db,
                      int cursorType, int lockType, int options = ado::adOptionUnspecified) override;
  QString TruncVarSQL(const QVariant& value) const override;

  QString ExePath() const override;
  QString vTmpPath() const override;
  QString DocPath() const override;

  QString GetSettingINI(const QString& section, const QString& key, const QString& defaultValue,
                        const QString& filePath) override;
  void SaveSettingINI(const QString& section, const QString& key, const QString& value,
                      const QString& filePath) override;

  QString GetPhone4MobNo(const QString& phone4, const QString& kind) const override;

  void Resize_For_Resolution(QWidget* window) override;
  double vScreenRatX() const override;
  double vScreenRatY() const override;
  double vScreenRatFS() const override;

  void RefreshClList() override;

  SqlStore& store() { return *store_; }
  int refreshCount() const { return refreshes_; }
  const VelBaseOptions& options() const { return options_; }

  // The suite home the options resolve to (see VelBaseOptions::suiteHome).
  static QString ResolveSuiteHome(const QString& configured);
  // The first Indian mobile number in a text, see GetPhone4MobNo.
  static QString FindMobileNumber(QStringView text);

 private:
  class Connection;

  VelBaseOptions options_;
  QString home_;
  std::shared_ptr<SqlStore> store_;
  std::unique_ptr<Connection> connection_;
  int refreshes_ = 0;
};

// Registers a factory for VelBase under "VelBase.ClsMain" with these options.
void registerVelBase(VelBaseOptions options);

}  // namespace kestrel
