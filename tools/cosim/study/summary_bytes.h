// The summaries of a rank's runs as bytes, for the way to rank 0: each run's
// index in the runs file, then its RunSummary, field by field. Counts go as
// 8 bytes little-endian, and doubles and Values as the 8 bytes of their bits,
// so the figures arrive exact on any rank.
#ifndef COSIM_STUDY_SUMMARY_BYTES_H
#define COSIM_STUDY_SUMMARY_BYTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "study/summary.h"

namespace cosim {

struct NumberedSummary {
    std::size_t index = 0; // the run's row in the runs file, from 0
    RunSummary summary;
};

std::string encodeSummaries(const std::vector<NumberedSummary>& summaries);

// What encodeSummaries wrote; refused when the bytes end early or carry
// more than the summaries.
Result<std::vector<NumberedSummary>> decodeSummaries(std::string_view bytes);

} // namespace cosim

#endif // COSIM_STUDY_SUMMARY_BYTES_H
