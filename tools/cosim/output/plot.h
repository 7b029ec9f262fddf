// Drawing the results with gnuplot.
#ifndef COSIM_OUTPUT_PLOT_H
#define COSIM_OUTPUT_PLOT_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "output/csv_sink.h"

namespace cosim {

// Throws Failure, saying how to install gnuplot, when it is not on the PATH.
void requireGnuplot();

// Draws each variable over time in a panel of its own, one below the other,
// from `data` (CSV rows without a header: time, then the variables) into the
// PNG file `png`; there is at least one variable. The script is written into
// `folder`. Throws Failure.
void drawPlot(const std::filesystem::path& data, const std::vector<Variable>& variables,
              const std::string& png, const std::filesystem::path& folder);

// Draws each variable's final value over a runs file's column `xName`, one
// point per run, a panel per variable, from `data` (CSV rows without a
// header: the column's value, then the variables'). Throws Failure.
void drawFinalValues(const std::filesystem::path& data, const std::string& xName,
                     const std::vector<Variable>& variables, const std::string& png,
                     const std::filesystem::path& folder);

// Keeps the rows in a data file of `folder` and draws them into `png` when
// the run is complete.
class PlotSink : public OutputSink {
  public:
    PlotSink(std::string png, std::filesystem::path folder);
    ~PlotSink() override;

    void header(const std::vector<Variable>& columns) override;
    void row(double time, const OutputValues& values) override;
    void finish() override;

  private:
    std::string png_;
    std::filesystem::path folder_;
    std::vector<Variable> columns_;
    std::unique_ptr<CsvSink> data_;
};

} // namespace cosim

#endif // COSIM_OUTPUT_PLOT_H
