#pragma once
// Exceptions of the workbook writer. Messages are meant for the operator.
#include <cerrno>
#include <stdexcept>
#include <string>

#include "platform/rtl/SystemErrors.h"

namespace platform::xls {

// Bad input to the writer: a malformed cell address, a text too long for a cell,
// a sheet name the format does not allow.
class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be created or written: "Не удалось сохранить файл «<name>»: <reason>",
// the reason in words from the system error number. A file being created is missing only
// when its folder is, so that case names the folder.
class SaveError : public WorkbookError {
 public:
  SaveError(const std::string& fileName, int errorNumber)
      : WorkbookError("Не удалось сохранить файл «" + fileName + "»: " +
                      (errorNumber == ENOENT ? std::string("нет такой папки")
                                             : rtl::SystemErrorReason(errorNumber))) {}
};

}  // namespace platform::xls
