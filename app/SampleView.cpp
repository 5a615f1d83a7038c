#include "app/SampleView.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/DecimalText.h"
#include "app/Dialogs.h"
#include "app/FileSteps.h"
#include "app/LoaderThread.h"
#include "app/ResultGrid.h"
#include "app/SeedPicture.h"
#include "app/ThumbnailView.h"
#include "app/Unit1.h"
#include "measure/KveltDPI.h"
#include "platform/ParallelParts.h"
#include "platform/RowProgress.h"
#include "platform/image/Grey.h"
#include "platform/image/Negative.h"
#include "platform/rtl/Rounding.h"

namespace {

// The outlier flags that decide whether an object is shown: parameters 0 to 17.
constexpr int kFlaggedParameters = 18;
constexpr int kMostFlagsShown = 10;

// Raises `maximum` to `value` rounded half to even when that is strictly
// greater; a value that is not a number leaves it alone.
void RaiseToRounded(int32_t& maximum, double value) {
  const double rounded = std::nearbyint(value);
  if (rounded > maximum) {
    maximum = static_cast<int32_t>(std::min(rounded, double{std::numeric_limits<int32_t>::max()}));
  }
}

// The file of the first record after `p` whose file is not that of `p`, or
// empty: the records of one file follow each other.
std::string NextFile(const KveltTrace2::TTraces& objects, size_t p) {
  for (size_t q = p + 1; q < objects.size(); ++q) {
    if (objects[q].FileName != objects[p].FileName) return objects[q].FileName;
  }
  return {};
}

// Starts loading `file` on `loader`, or gives it the image `kept` holds of
// that file.
void StartLoading(TLoaderThread& loader, const std::string& file, TLoadedImage* kept) {
  if (kept != nullptr && !kept->Path.empty() && kept->Path == file) {
    loader.Give(file, std::move(kept->Image));
    *kept = {};
  } else {
    loader.Start(file);
  }
}

// Loads `file` into Image1 again and makes it negative and grey, with the
// window's progress; `next`, the file after it, is then decoded on the
// loader's worker while this one is cut into thumbnails. A file that fails
// to load is reported to the operator (its name, one blank, the error's
// message) and leaves Image1 empty.
void ReloadFile(TForm1& form, TLoaderThread& loader, const std::string& file,
                const std::string& next, TLoadedImage* kept) {
  const auto onProgress = [&form](int32_t per) { form.LoaderProgress(per); };
  form.Image1.RemoveSelection();
  form.Image1.Empty();
  if (loader.Path().empty()) StartLoading(loader, file, kept);
  std::optional<QString> failure;
  try {
    form.Image1.SetImage(loader.Take(onProgress, [&form] { form.LoaderFinishWork(); }));
  } catch (const std::exception& error) {
    form.Image1.Empty();
    failure = QString::fromStdString(file) + QStringLiteral(" ") + QString::fromUtf8(error.what());
  }
  // The next file decodes meanwhile, also while the operator reads a message.
  if (!next.empty()) StartLoading(loader, next, kept);
  if (failure) {
    Dialogs().ShowMessage(*failure);
    return;
  }
  platform::Negative(form.Image1.Image(), onProgress);
  form.LoaderFinishWork();
  platform::ConvertToGrey(form.Image1.Image(), onProgress);
  form.LoaderFinishWork();
}

// Appends the thumbnail of object p with `picture` and its grid row. The
// caption and the row read the same texts.
void AppendSeed(TThumbnailView& view, TResultGrid& grid, const KveltTrace2::TTraceInfo& object,
                int32_t p, const platform::Bitmap& picture) {
  const int index = view.AppendImage();
  view.SetPicture(index, picture);
  view.SetIdentifier(index, p);
  const double lengthMm = SeedMillimetres(object.Factors[0].Value);
  const double widthMm = SeedMillimetres(object.Factors[1].Value);
  view.SetCaption(index,
                  FloatToUserText(lengthMm) + QStringLiteral(" x ") + FloatToUserText(widthMm));
  const int row = grid.AddRow();
  grid.SetCellFloat(1, row, lengthMm);
  grid.SetCellFloat(2, row, widthMm);
}

// The pictures of the next shown objects of one file, made together on the
// cores a batch at a time and handed out in the objects' order.
class TPicturesAhead {
 public:
  // The picture of Objects[p], a shown object of the file whose image is
  // `Image`; what stopped it from being made is raised here.
  const platform::Bitmap& Take(const KveltTrace2::TTraces& Objects, size_t p,
                               const platform::Bitmap& Image) {
    if (next_ == batch_.size() || batch_[next_] != &Objects[p]) {
      std::vector<const KveltTrace2::TTraceInfo*> upcoming;
      for (size_t q = p; q < Objects.size() && Objects[q].FileName == Objects[p].FileName &&
                         upcoming.size() < kMostPicturesAtOnce;
           ++q)
        if (IsShownObject(Objects[q])) upcoming.push_back(&Objects[q]);
      upcoming.resize(PicturesAtOnce(upcoming));
      pictures_ = MakeSeedPictures(Image, upcoming, platform::Cores());
      batch_ = std::move(upcoming);
      next_ = 0;
    }
    const TSeedPicture& taken = pictures_[next_++];
    if (taken.Failure) std::rethrow_exception(taken.Failure);
    return taken.Picture;
  }

 private:
  std::vector<const KveltTrace2::TTraceInfo*> batch_;
  std::vector<TSeedPicture> pictures_;
  size_t next_ = 0;
};

}  // namespace

bool IsShownObject(const KveltTrace2::TTraceInfo& Object) {
  const auto flagged =
      std::count_if(Object.Factors.begin(), Object.Factors.begin() + kFlaggedParameters,
                    [](const KveltTrace2::TFactor& f) { return f.Excluded; });
  return flagged <= kMostFlagsShown;
}

double SeedMillimetres(double Pixels) {
  const float millimetres = KveltDPI::PixelsToMm(kSampleDpi, static_cast<float>(Pixels));
  return platform::rtl::RoundTo(static_cast<double>(millimetres), -1);
}

TThumbnailCell ThumbnailCell(const KveltTrace2::TTraces& Objects) {
  TThumbnailCell cell;
  for (const KveltTrace2::TTraceInfo& object : Objects) {
    if (object.Factors[0].Excluded) continue;
    RaiseToRounded(cell.Width, object.Factors[0].Value);
    RaiseToRounded(cell.Height, object.Factors[1].Value);
  }
  return cell;
}

void TForm1::BuildSampleView(TThumbnailView* SampleView, TResultGrid* SampleGrid,
                             TLoadedImage* kept) {
  const KveltTrace2::TTraces& objects = KveltTrace2::Traces;
  // The view never paints cell backgrounds behind its pictures nor enlarges
  // small ones, so every picture that fits its cell shows at one scale.
  const TThumbnailCell cell = ThumbnailCell(objects);
  SampleView->SetThumbWidth(cell.Width);
  SampleView->SetThumbHeight(cell.Height);
  SampleView->SetVisibleSelection(false);
  // The captions' font belongs to the view, the same for every thumbnail.
  SampleView->SetCaptionFont(7, Qt::black);

  const auto count = static_cast<int32_t>(objects.size());
  // 100 / (N - 1) per object; a single object has no step and shows 0.
  const platform::RowProgress progress(count);
  TPicturesAhead pictures;
  std::string currentFile;
  TLoaderThread loader;

  for (int32_t p = 0; p < count; ++p) {
    const KveltTrace2::TTraceInfo& object = objects[static_cast<size_t>(p)];
    ShowStatus(QStringLiteral("Найдено объектов: ") + QString::number(SampleView->ImageCount()));
    // The records of one file follow each other: each file is loaded once. A
    // file that failed leaves Image1 empty, which hides the rest of its
    // objects without a second message. Memory that runs out while an object
    // is cut out is told naming its file.
    NamingShortageOfMemory(object.FileName, [&] {
      if (object.FileName != currentFile) {
        currentFile = object.FileName;
        ReloadFile(*this, loader, currentFile, NextFile(objects, static_cast<size_t>(p)), kept);
      }
      if (Image1.IsEmpty() || !IsShownObject(object)) return;

      AppendSeed(*SampleView, *SampleGrid, object, p,
                 pictures.Take(objects, static_cast<size_t>(p), Image1.Image()));
      SampleView->CenterSelected();
      LoaderProgress(count > 1 ? progress.Percent(p) : 0);
    });
  }
  Image1.RemoveSelection();
}
