/*
 * Turns an errno value into a Russian reason. OwnReason maps the common file-related codes to
 * fixed phrases, with some codes sharing one phrase, and returns null for the rest.
 * SystemErrorReason uses that phrase or falls back to the system text.
 */
#include "platform/rtl/SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace platform::rtl {

namespace {

const char* OwnReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "нет такого файла или папки";
    case ENOTDIR:
      return "в пути к файлу вместо папки стоит файл";
    case EISDIR:
      return "это папка";
    case EACCES:
    case EPERM:
      return "нет доступа";
    case EROFS:
      return "файловая система доступна только для чтения";
    case ENOSPC:
      return "нет места на диске";
    case EDQUOT:
      return "превышена дисковая квота";
    case EFBIG:
      return "файл слишком велик";
    case ENAMETOOLONG:
      return "слишком длинное имя файла";
    case ELOOP:
      return "слишком много символических ссылок в пути";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    case ENOMEM:
      return "недостаточно памяти";
    case EIO:
      return "ошибка ввода-вывода";
    case EBUSY:
    case ETXTBSY:
      return "файл занят";
    default:
      return nullptr;
  }
}

}  // namespace

std::string SystemErrorReason(int errorNumber) {
  if (const char* own = OwnReason(errorNumber)) return own;
  // The number is appended so that an unfamiliar system text can still be traced to its code.
  return std::string(std::strerror(errorNumber)) + " (код " + std::to_string(errorNumber) + ")";
}

}  // namespace platform::rtl
