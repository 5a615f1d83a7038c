// The command-line measuring driver, run as a program on image files written
// by the test: one JSON object per record, in the order of the processing
// run, matching what the same steps measure in this process.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <string>
#include <vector>

#include "app/FileSteps.h"
#include "app/RejectOutliers.h"
#include "measure/KveltTrace2.h"
#include "tests/app/SeedScans.h"
#include "tests/platform/TempFolder.h"

namespace {

// The outcome of one run of the driver: its exit status, its standard output as raw bytes, and its
// standard error decoded as UTF-8. ExitCode stays -1 only if nothing sets it.
struct DriverRun {
  int ExitCode = -1;
  QByteArray Out;
  QString Err;
};

// Each file name is passed as its own argument, so names with spaces or quotes reach the driver
// unsplit. A run that has not ended within 60 seconds fails the test, but whatever the process
// wrote by then is still returned.
DriverRun MeasureFiles(const std::vector<std::string>& files) {
  QStringList arguments;
  for (const std::string& file : files) arguments.push_back(QString::fromStdString(file));
  QProcess process;
  process.start(QStringLiteral(KVELT_MEASURE_FILES), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.readAllStandardOutput(),
          QString::fromUtf8(process.readAllStandardError())};
}

// A value that is not an array reads as an empty vector, because QJsonValue::toArray gives an
// empty array then.
std::vector<double> Numbers(const QJsonValue& value) {
  std::vector<double> numbers;
  for (const QJsonValue& item : value.toArray()) numbers.push_back(item.toDouble());
  return numbers;
}

class MeasureFilesTest : public ::testing::Test {
 protected:
  // Traces is shared by the whole test program and the in-process run fills it, so it is cleared
  // to keep one test's records out of the next.
  void TearDown() override { KveltTrace2::Traces.clear(); }

  std::string Scan(const std::string& name, int seeds) {
    const std::string path = folder_.File(name);
    seedscan::WriteBmp(path, seedscan::SeedsInARow(seeds));
    return path;
  }

  TempFolder folder_;
};

TEST_F(MeasureFilesTest, PrintsEveryRecordInTheOrderOfTheProcessingRun) {
  // A name that JSON must escape.
  const std::string a = Scan("a \"quoted\" back\\slash.bmp", 2);
  const std::string b = Scan("b.bmp", 3);
  const DriverRun run = MeasureFiles({a, b});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());

  // The same steps in this process.
  SetObjectSizeLimits();
  KveltTrace2::Traces.clear();
  TWorkView image1;
  ProcessImageFiles({a, b}, image1, {});
  RejectOutliers();
  const KveltTrace2::TTraces& traces = KveltTrace2::Traces;

  const QList<QByteArray> lines = run.Out.split('\n');
  // Splitting text that ends in a line end leaves an empty last item, so five records give six
  // items.
  ASSERT_EQ(lines.size(), 6);  // five records and the empty text after the last line end
  EXPECT_TRUE(lines.back().isEmpty());
  ASSERT_EQ(traces.size(), 5u);
  const QStringList keys = {"index",  "file",  "shown",  "length_mm", "width_mm", "center",
                            "bounds", "chord", "points", "params",    "excluded"};
  for (size_t i = 0; i < traces.size(); ++i) {
    const QByteArray& line = lines[static_cast<int>(i)];
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(line, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();

    // Every field, in this order and no other.
    EXPECT_EQ(record.keys().size(), keys.size());
    // Each key's position must be at or after the previous key's. Starting at 0, a key that is
    // missing gives -1, which is not greater than at - 1, so the check fails.
    qsizetype at = 0;
    for (const QString& key : keys) {
      const qsizetype found = line.indexOf("\"" + key.toUtf8() + "\":", at);
      EXPECT_GT(found, at - 1) << key.toStdString();
      at = found;
    }

    const KveltTrace2::TTraceInfo& trace = traces[i];
    EXPECT_EQ(record["index"].toInt(), static_cast<int>(i));
    // Files are measured from the last name. b, with 3 seeds, therefore gives records 0 to 2, and
    // a, with 2 seeds, gives records 3 and 4.
    EXPECT_EQ(record["file"].toString().toStdString(), i < 3 ? b : a);
    EXPECT_EQ(record["points"].toInt(), trace.PointCount);
    EXPECT_EQ(Numbers(record["center"]), (std::vector<double>{trace.CenterX, trace.CenterY}));
    EXPECT_EQ(Numbers(record["bounds"]),
              (std::vector<double>{double(trace.Bounds.Left), double(trace.Bounds.Top),
                                   double(trace.Bounds.Right), double(trace.Bounds.Bottom)}));
    EXPECT_EQ(Numbers(record["chord"]),
              (std::vector<double>{double(trace.ChordStartX), double(trace.ChordStartY),
                                   double(trace.ChordEndX), double(trace.ChordEndY)}));
    const std::vector<double> params = Numbers(record["params"]);
    const QJsonArray excluded = record["excluded"].toArray();
    ASSERT_EQ(params.size(), 19u);
    ASSERT_EQ(excluded.size(), 19);
    // Only the first 18 parameters count towards the flag. The 19th parameter's exclusion does not
    // count, so with 11 of the first 18 excluded the record is not shown, but with 10 it is.
    int flagged = 0;
    for (int p = 0; p < 19; ++p) {
      EXPECT_EQ(params[p], trace.Factors[p].Value) << p;  // 17 digits read back exactly
      EXPECT_TRUE(excluded[p].isBool());
      EXPECT_EQ(excluded[p].toBool(), trace.Factors[p].Excluded) << p;
      if (p < 18 && trace.Factors[p].Excluded) ++flagged;
    }
    EXPECT_EQ(record["shown"].toBool(), flagged <= 10);
    // Millimetres at 300 dpi to one decimal.
    for (const auto& [key, pixels] : {std::pair{"length_mm", params[0]}, {"width_mm", params[1]}}) {
      const double mm = record[key].toDouble();
      // The tolerance allows 0.05 for rounding to one decimal, plus a little slack. For example,
      // 100 pixels is 8.4667 mm, printed as 8.5, which differs by 0.033.
      EXPECT_NEAR(mm, pixels * 25.4 / 300, 0.05 + 1e-6) << key;
      EXPECT_NEAR(mm * 10, std::round(mm * 10), 1e-9) << key;
    }
  }
}

TEST_F(MeasureFilesTest, TimingsGoToStandardErrorOneLinePerFile) {
  const std::string a = Scan("a.bmp", 1);
  const std::string b = Scan("b.bmp", 2);
  const DriverRun plain = MeasureFiles({a, b});
  // Asking for timings must leave the records on standard output byte for byte the same.
  const DriverRun timed = MeasureFiles({"--timings", a, b});
  ASSERT_EQ(timed.ExitCode, 0) << timed.Err.toStdString();
  EXPECT_EQ(timed.Out, plain.Out);

  // The last name first, as the files are measured; every step once, in order.
  const QStringList lines = timed.Err.split(u'\n');
  // Two files give two lines, then the empty item after the last line end.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines.back().isEmpty());
  const QStringList steps = {"load",       "GetDominantColor",     "levelling",
                             "MeanFilter", "FindRecognitionLevel", "ThresholdToMask",
                             "FilterMask", "TraceObjects"};
  for (int i = 0; i < 2; ++i) {
    QJsonParseError error;
    const QJsonObject timing = QJsonDocument::fromJson(lines[i].toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
    EXPECT_EQ(timing["file"].toString().toStdString(), i == 0 ? b : a);
    // Besides one key per step, the object holds the file's name and total_ms.
    EXPECT_EQ(timing.keys().size(), steps.size() + 2);
    double sum = 0;
    qsizetype at = 0;
    for (const QString& step : steps) {
      const QString key = step + "_ms";
      ASSERT_TRUE(timing[key].isDouble()) << key.toStdString();
      EXPECT_GE(timing[key].toDouble(), 0) << key.toStdString();
      sum += timing[key].toDouble();
      const qsizetype found = lines[i].indexOf(u'"' + key + u'"');
      EXPECT_GT(found, at) << key.toStdString();
      at = found;
    }
    // Each time is written to the microsecond.
    EXPECT_NEAR(timing["total_ms"].toDouble(), sum, 0.001 * steps.size());
  }
}

TEST_F(MeasureFilesTest, AFileThatFailsEndsWithItsMessageAndStatus1) {
  const std::string good = Scan("good.bmp", 1);
  const std::string missing = folder_.File("missing.bmp");
  // The missing file is named last, so it is taken first. It ends the run before any record is
  // printed, which is why standard output stays empty.
  const DriverRun run = MeasureFiles({good, missing});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Out.isEmpty());
  EXPECT_EQ(run.Err,
            QString::fromStdString("Не удалось открыть файл «" + missing + "»: файл не найден\n"));
}

}  // namespace
