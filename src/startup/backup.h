// The day's backup of the queue database: a dump filed under the day's date,
// the first good one of each day kept.
#pragma once

#include <QDate>
#include <string>

namespace startup {

// Never reports to the operator and never fails its caller; what goes wrong
// goes as one line to standard error.
void BackUp_Database();

// The backup file of a day ("yyyymmdd.zqsql") in the backup folder.
std::string backupFileFor(const QDate& day);

} // namespace startup
