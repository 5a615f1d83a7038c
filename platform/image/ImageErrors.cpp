/*
 * Builds every ImageError the loader raises from the file's path and a cause. The path is always
 * set in guillemets by Quoted, and every failure to open a file shares the prefix from
 * OpenFailure. CannotOpen turns a system error number into one of these messages. CheckImageSize
 * throws for a declared size that is empty, has too long a side or has too many pixels, and in
 * fuzzing builds also for one above a smaller pixel limit.
 */
#include "platform/image/ImageErrors.h"

#include <cerrno>

#include "platform/rtl/SystemErrors.h"

namespace platform::imagefile {

namespace {

// The guillemets set the path apart from the Russian text around it, even when the path has
// spaces.
std::string Quoted(const std::string& path) {
  return "«" + path + "»";
}

ImageError OpenFailure(const std::string& path, std::string_view reason) {
  return ImageError("Не удалось открыть файл " + Quoted(path) + ": " + std::string(reason));
}

}  // namespace

// A space goes before each group of three digits, counted from the right. For 80000000 (8 digits),
// spaces go before index 2 and index 5, which gives "80 000 000".
std::string GroupedDigits(int64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

ImageError CannotOpen(const std::string& path, int errorNumber) {
  // ENOENT and ENOTDIR both mean that some part of the path does not exist, so both are reported
  // as a file not found. EISDIR shares its wording with IsFolder. Any other number takes the
  // system's own reason.
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return OpenFailure(path, "файл не найден");
    case EISDIR:
      return IsFolder(path);
    default:
      return OpenFailure(path, rtl::SystemErrorReason(errorNumber));
  }
}

ImageError IsFolder(const std::string& path) {
  return OpenFailure(path, "это папка");
}

ImageError NotRegularFile(const std::string& path) {
  return OpenFailure(path, "это не обычный файл");
}

ImageError EmptyFile(const std::string& path) {
  return ImageError("Файл " + Quoted(path) + " пуст");
}

ImageError UnknownFormat(const std::string& path) {
  return ImageError("Неизвестный формат файла " + Quoted(path) +
                    ": ожидается BMP, PNG, JPEG, JPEG 2000 или TIFF");
}

ImageError CorruptFile(const std::string& path, std::string_view format) {
  return ImageError("Файл " + Quoted(path) + " повреждён или обрезан: не удалось прочитать " +
                    std::string(format));
}

ImageError UnsupportedVariant(const std::string& path, std::string_view format,
                              std::string_view variant) {
  return ImageError("Файл " + Quoted(path) + ": этот вариант формата " + std::string(format) +
                    " не поддерживается (" + std::string(variant) + ")");
}

ImageError OutOfMemory(const std::string& path) {
  return ImageError("Недостаточно памяти, чтобы загрузить файл " + Quoted(path));
}

void CheckImageSize(const std::string& path, int64_t width, int64_t height) {
  // The checks run in this order: no pixels, then each side, then the area.
  if (width <= 0 || height <= 0) {
    throw ImageError("Изображение в файле " + Quoted(path) + " не содержит ни одного пикселя");
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    throw ImageError("Изображение в файле " + Quoted(path) +
                     " слишком велико: " + std::to_string(width) + " × " + std::to_string(height) +
                     " пикселей, допустимо не более " + std::to_string(kMaxImageSide) +
                     " по ширине и по высоте");
  }
  // After the side check both factors are at most 32767, so the product cannot overflow int64. For
  // 32767 × 32767 (about 1.07 billion) this check fails, while an A3 scan of 7016 × 9921 passes.
  if (width * height > kMaxImagePixels) {
    throw ImageError("Изображение в файле " + Quoted(path) +
                     " слишком велико: " + std::to_string(width) + " × " + std::to_string(height) +
                     " пикселей, допустимо не более " + GroupedDigits(kMaxImagePixels) +
                     " пикселей");
  }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // The fuzz targets run under a memory limit of their own. A larger image,
  // valid or not, would only run into that limit rather than into a fault.
  constexpr int64_t kFuzzMaxPixels = int64_t{1} << 22;
  // The limit is 4194304 pixels. A 2048 × 2048 image equals it and is accepted; one more row is
  // refused.
  if (width * height > kFuzzMaxPixels) {
    throw ImageError("Изображение в файле " + Quoted(path) + " больше, чем допускает проверка");
  }
#endif
}

}  // namespace platform::imagefile
