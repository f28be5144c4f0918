#pragma once
// The printer-sink tool run as a real loopback printer for the label tests: its port, and the
// jobs it has stored, oldest first.
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "support/Wait.h"

class PrinterSink {
 public:
  PrinterSink() {
    proc_.setProgram(PRINTER_SINK_PATH);
    // PA_KEEP_LABEL_JOBS keeps the printed labels (for rendering them afterwards).
    const QString keep = qEnvironmentVariable("PA_KEEP_LABEL_JOBS");
    jobDir_ = keep.isEmpty() ? dir_.path() : keep;
    proc_.setArguments({"--port", "0", "--dir", jobDir_});
    proc_.start();
    std::string out;
    testsupport::WaitFor([&] {
      out += proc_.readAllStandardOutput().toStdString();
      return out.find('\n') != std::string::npos || proc_.state() == QProcess::NotRunning;
    });
    const auto colon = out.find(':', out.find("listening on"));
    port_ = colon == std::string::npos ? 0 : std::stoi(out.substr(colon + 1));
  }
  ~PrinterSink() {
    proc_.kill();
    proc_.waitForFinished(5000);
  }
  std::string Port() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Running() const { return port_ != 0; }

  std::vector<std::string> Jobs() const {
    std::vector<std::string> jobs;
    const QDir d(jobDir_);
    for (const QString& f : d.entryList({"job-*.prn"}, QDir::Files, QDir::Name)) {
      QFile file(d.filePath(f));
      file.open(QIODevice::ReadOnly);
      jobs.push_back(file.readAll().toStdString());
    }
    return jobs;
  }
  // The jobs once `n` have arrived (fewer when they do not come in time).
  std::vector<std::string> WaitJobs(size_t n) const {
    testsupport::WaitFor([&] { return Jobs().size() >= n; });
    return Jobs();
  }
  void Clear() const {
    QDir d(jobDir_);
    for (const QString& f : d.entryList({"job-*"}, QDir::Files)) d.remove(f);
  }

 private:
  QTemporaryDir dir_;
  QString jobDir_;
  QProcess proc_;
  int port_ = 0;
};
