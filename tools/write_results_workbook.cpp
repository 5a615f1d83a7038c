// Writes the results workbook of a specimen described in a JSON file, for the tests that
// read the workbook back with an independent reader.
//   write_results_workbook INPUT.json OUTPUT.xls
// INPUT.json: {"supplier": text, "date": text, "number": float,
//              "samples": [[[length, width], ...], [...], [...]]}
// Prints the error message and exits with 1 when the workbook cannot be written.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/ResultsWorkbook.h"

namespace {

ResultsSheetInput ReadInput(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the input file");
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  ResultsSheetInput in;
  in.Supplier = root["supplier"].toString().toStdString();
  in.DateText = root["date"].toString().toStdString();
  in.SpecimenNumber = root["number"].toDouble();
  const QJsonArray samples = root["samples"].toArray();
  for (qsizetype k = 0; k < samples.size() && k < 3; ++k) {
    for (const auto& row : samples[k].toArray()) {
      const QJsonArray pair = row.toArray();
      in.Samples[static_cast<size_t>(k)].emplace_back(pair[0].toDouble(), pair[1].toDouble());
    }
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT.json OUTPUT.xls\n", argv[0]);
    return 2;
  }
  try {
    SaveResultsWorkbook(ReadInput(argv[1]), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
