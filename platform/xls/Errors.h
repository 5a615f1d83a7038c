#pragma once
// Exceptions of the workbook writer. Messages are meant for the operator.
#include <stdexcept>
#include <string>

namespace platform::xls {

// Bad input to the writer: a malformed cell address, a text too long for a cell,
// a sheet name the format does not allow.
class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be created or written. The message names the file and the reason.
class SaveError : public WorkbookError {
 public:
  SaveError(const std::string& fileName, const std::string& reason)
      : WorkbookError("Не удалось сохранить файл " + fileName + ": " + reason) {}
};

}  // namespace platform::xls
