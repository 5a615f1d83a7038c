#pragma once
// Why a file operation failed, in Russian whatever the user's locale: the messages the
// operator sees about files (loading an image, saving the workbook) give the common
// reasons in words of their own and fall back to the system's text only for the rare ones.
#include <string>

namespace platform::rtl {

// The reason for the system error number errorNumber ("нет доступа", "нет места на
// диске", ...); one without a text of its own reads "<system text> (код N)".
std::string SystemErrorReason(int errorNumber);

}  // namespace platform::rtl
