/*
 * Packs run summaries into one flat string and unpacks them again. encodeSummaries writes the
 * records back to back with no total count, and decodeSummaries reads them through a Reader until
 * the bytes run out. Both sides must name the fields in the same order, since nothing in the bytes
 * tells one field from another. An empty list becomes an empty string and comes back as an empty
 * list.
 */
#include "study/summary_bytes.h"

#include <cstdint>
#include <cstring>

namespace cosim {

namespace {

// The lowest byte goes first, whatever the machine's own order: 258 becomes 2, 1 and six zeros.
void putCount(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Doubles and Values, each as the 8 bytes of its bits.
template <class Number> void putNumbers(std::string& bytes, const std::vector<Number>& numbers) {
    // The copy below fills exactly one 64-bit word, and Reader::numbers counts on 8 bytes per
    // element.
    static_assert(sizeof(Number) == 8);
    putCount(bytes, numbers.size());
    for (const Number& number : numbers) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        putCount(bytes, bits);
    }
}

// Takes the fields off the front of the bytes; false once they ran out.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool empty() const { return bytes_.empty(); }

    bool count(std::uint64_t& value) {
        if (bytes_.size() < 8) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 8; ++i) {
            // Without the unsigned char step a byte of 0x80 or more could be sign-extended and set
            // all the higher bits.
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)])}
                     << (8 * i);
        }
        bytes_.remove_prefix(8);
        return true;
    }

    bool text(std::string& value) {
        std::uint64_t size = 0;
        // The length is compared with what is left before it is narrowed or used, so a wrong one
        // is refused here.
        if (!count(size) || size > bytes_.size()) {
            return false;
        }
        value.assign(bytes_.substr(0, static_cast<std::size_t>(size)));
        bytes_.remove_prefix(static_cast<std::size_t>(size));
        return true;
    }

    template <class Number> bool numbers(std::vector<Number>& values) {
        std::uint64_t size = 0;
        // Dividing avoids the overflow that size * 8 could have, and the check comes before resize
        // allocates. With 20 bytes left at most two numbers pass, so the reads in the loop cannot
        // fail.
        if (!count(size) || size > bytes_.size() / 8) {
            return false;
        }
        values.resize(static_cast<std::size_t>(size));
        for (Number& value : values) {
            std::uint64_t bits = 0;
            count(bits);
            std::memcpy(&value, &bits, sizeof value);
        }
        return true;
    }

  private:
    std::string_view bytes_;
};

} // namespace

std::string encodeSummaries(const std::vector<NumberedSummary>& summaries) {
    std::string bytes;
    for (const NumberedSummary& numbered : summaries) {
        const RunSummary& summary = numbered.summary;
        putCount(bytes, numbered.index);
        putCount(bytes, summary.ok() ? 0 : 1);
        putCount(bytes, summary.message.size());
        bytes += summary.message;
        putNumbers(bytes, summary.finals);
        putNumbers(bytes, summary.statistics);
    }
    return bytes;
}

Result<std::vector<NumberedSummary>> decodeSummaries(std::string_view bytes) {
    std::vector<NumberedSummary> summaries;
    Reader reader(bytes);
    while (!reader.empty()) {
        NumberedSummary numbered;
        RunSummary& summary = numbered.summary;
        std::uint64_t index = 0, status = 0;
        // The || chain reads the fields in the order they were written and stops at the first
        // failure. The smallest record is 40 bytes: index, status and three zero counts.
        if (!reader.count(index) || !reader.count(status) || status > 1 ||
            !reader.text(summary.message) || !reader.numbers(summary.finals) ||
            !reader.numbers(summary.statistics)) {
            // This number is the record's place in these bytes, from 1, not the run's index. The
            // index itself is not checked here; Study::gatherSummaries compares it with the number
            // of runs.
            return fail("the summary of run " + std::to_string(summaries.size() + 1) +
                        " in the bytes from a rank is cut short or malformed");
        }
        numbered.index = static_cast<std::size_t>(index);
        summary.status = status == 0 ? RunSummary::Status::ok : RunSummary::Status::failed;
        summaries.push_back(std::move(numbered));
    }
    return summaries;
}

} // namespace cosim
