/*
 * Turns rows of output values into CSV text, writes it to a C stream and reports failed writes as
 * Failure. A sink takes header() first, which settles how rows are formatted, then row() for each
 * row, then finish(). Rows go through the sink's own buffer or, when the background option is on
 * and the columns are all numbers, are copied as raw values into a block that a second thread
 * formats and writes. Two blocks change hands there, so the run waits only if it fills one before
 * the other is written. The destructor writes what is left but reports no error.
 */
#include "output/csv_sink.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/failure.h"
#include "output/csv.h"

namespace cosim {

namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 20;
// The longest value formatValue writes, and its comma.
constexpr std::size_t longestNumber = longestValue + 1;

// Rows of numbers as CSV lines at `out`, which has room for them; `types`
// are the columns', the time's first, or empty when every one is a Float64.
char* formatRows(char* out, const Value* numbers, std::size_t rows, std::size_t width,
                 const std::vector<VariableType>& types) {
    // The values lie row after row without gaps, so one running pointer serves both loops.
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            if (c > 0) {
                *out++ = ',';
            }
            out = types.empty() ? std::to_chars(out, out + longestValue, (numbers++)->Float64).ptr
                                : formatValue(out, types[c], *numbers++);
        }
        *out++ = '\n';
    }
    return out;
}

// Rows in a block. The threads synchronise once per block instead of once per row.
constexpr std::size_t blockRows = 4096;

} // namespace

// The thread that formats and writes blocks of rows. The run fills one
// block while the thread writes the other; they change hands under the lock.
class CsvSink::Writer {
  public:
    // `types` as for formatRows.
    Writer(std::FILE* file, const std::string& label, std::size_t width,
           std::vector<VariableType> types)
        : file_(file), label_(label), width_(width), types_(std::move(types)) {
        filling_.resize(blockRows * width);
        writing_.resize(blockRows * width);
        // Sized for the worst case, because formatRows checks no bounds: with a width of 3, a row
        // has three values, two commas and a line end, which fit in 3 * longestNumber + 1.
        text_.resize(blockRows * (width * longestNumber + 1));
        // Started in the body, when all members are constructed and the three buffers have their
        // size, since work() uses them at once.
        thread_ = std::thread([this] { work(); });
    }
    ~Writer() {
        {
            // Setting the flag under the lock keeps the thread from missing it between testing its
            // condition and going to sleep.
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Where the next row's values go.
    Value* nextRow() {
        // A failed write surfaces here late. If block one fails, row 4097 has handed it over, rows
        // up to 8192 fill block two, and row 8193 finds the error and throws.
        if (filled_ == blockRows && !handOver()) {
            throw Failure(error_);
        }
        // The slot is valid until the next call, which may give the block to the thread.
        return filling_.data() + filled_++ * width_;
    }

    // Hands over what is filled and waits until it is written. Returns the
    // reason the writing failed, or an empty text.
    std::string drain() {
        // The result can be ignored: a refused hand-over means error_ is set, and that is returned
        // below.
        if (filled_ > 0) {
            handOver();
        }
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !pending_; });
        return error_;
    }

  private:
    // False, with nothing handed over, once a write has failed.
    bool handOver() {
        std::unique_lock<std::mutex> hold(lock_);
        // The thread may still be reading writing_, so the swap has to wait until it is done.
        changed_.wait(hold, [this] { return !pending_; });
        if (!error_.empty()) {
            return false;
        }
        // Swapping exchanges the storage without copying a value. The count goes along because the
        // last block may be partly filled.
        filling_.swap(writing_);
        toWrite_ = filled_;
        filled_ = 0;
        pending_ = true;
        hold.unlock();
        changed_.notify_all();
        return true;
    }

    void work() {
        std::unique_lock<std::mutex> hold(lock_);
        while (true) {
            changed_.wait(hold, [this] { return pending_ || stop_; });
            // Testing pending_ and not stop_ means that a block handed over before the stop is
            // still written.
            if (!pending_) {
                return;
            }
            // Formatting and writing run without the lock, so the run can go on filling its block.
            // Until pending_ is cleared, nextRow() and handOver() leave writing_, toWrite_ and
            // text_ alone.
            hold.unlock();
            char* const end = formatRows(text_.data(), writing_.data(), toWrite_, width_, types_);
            const auto size = static_cast<std::size_t>(end - text_.data());
            const bool written = std::fwrite(text_.data(), 1, size, file_) == size;
            // Saved at once, before locking or building the message can change errno.
            const int reason = errno;
            hold.lock();
            if (!written && error_.empty()) {
                error_ = "cannot write " + label_ + ": " + std::strerror(reason);
            }
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::FILE* const file_;
    const std::string label_;
    const std::size_t width_;
    std::vector<Value> filling_;
    std::size_t filled_ = 0;
    // Owned by the thread while pending_ is set.
    std::vector<Value> writing_;
    std::size_t toWrite_ = 0;
    std::vector<char> text_;

    // Guards pending_, stop_ and error_. The filling side, filling_ and filled_, belongs to the
    // run's thread and needs no lock.
    std::mutex lock_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool stop_ = false;
    std::string error_;
    // Last, away from the members the two threads share.
    const std::vector<VariableType> types_;
    std::thread thread_;
};

CsvSink::CsvSink(std::FILE* file, std::string label)
    : label_(std::move(label)), file_(file), buffer_(bufferSize) {}

CsvSink::CsvSink(const std::string& path, bool withHeader)
    : label_(path), withHeader_(withHeader), buffer_(bufferSize) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        throw Failure("cannot write " + path + ": " + std::strerror(errno));
    }
    owned_ = true;
}

CsvSink::~CsvSink() {
    if (writer_) {
        // The thread uses file_, so it has to be finished and joined before the file is closed
        // below.
        writer_->drain();
        writer_.reset();
    }
    if (used_ > 0) {
        std::fwrite(buffer_.data(), 1, used_, file_);
    }
    if (owned_) {
        std::fclose(file_);
    } else {
        std::fflush(file_);
    }
}

void CsvSink::flush() {
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
        // Emptied before the throw too, so that the destructor does not write the same bytes a
        // second time.
        used_ = 0;
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
    used_ = 0;
}

// Splits the text wherever the buffer fills, so a text may be longer than the buffer: with 10
// bytes free, a text of 25 puts in 10, flushes, then puts in 15.
void CsvSink::append(const char* text, std::size_t size) {
    while (size > 0) {
        if (used_ == buffer_.size()) {
            flush();
        }
        const std::size_t part = std::min(size, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text, part);
        used_ += part;
        text += part;
        size -= part;
    }
}

void CsvSink::appendValue(VariableType type, Value value) {
    // A number, unlike a text, is formatted in one piece, so its longest form must fit before it
    // starts.
    if (buffer_.size() - used_ < longestNumber) {
        flush();
    }
    used_ =
        static_cast<std::size_t>(formatValue(buffer_.data() + used_, type, value) - buffer_.data());
}

void CsvSink::appendQuoted(const std::string& text) {
    appendQuotedField(text, [this](const char* part, std::size_t size) { append(part, size); });
}

void CsvSink::header(const std::vector<Variable>& columns) {
    types_.clear();
    for (const Variable& column : columns) {
        types_.push_back(column.type);
    }
    if (withHeader_) {
        const std::string line = csvHeader(columns);
        append(line.data(), line.size());
    }
    const auto isNoNumber = [](VariableType type) { return kindOf(type) != ValueKind::number; };
    // With no columns both tests hold, and a row is just the time.
    numbersOnly_ = std::none_of(types_.begin(), types_.end(), isNoNumber);
    allFloat64_ = std::all_of(types_.begin(), types_.end(),
                              [](VariableType type) { return type == VariableType::Float64; });
    if (background_ && numbersOnly_) {
        // The header line must reach the stream before the thread's first row. From here on the
        // rows bypass buffer_.
        flush();
        std::vector<VariableType> rowTypes;
        if (!allFloat64_) {
            // formatRows counts the time as column 0, so its type goes in front; the list stays
            // empty when all are Float64.
            rowTypes.push_back(VariableType::Float64);
            rowTypes.insert(rowTypes.end(), types_.begin(), types_.end());
        }
        writer_ = std::make_unique<Writer>(file_, label_, columns.size() + 1, std::move(rowTypes));
    }
}

void CsvSink::row(double time, const OutputValues& values) {
    if (writer_) {
        Value* slot = writer_->nextRow();
        slot->Float64 = time;
        // Copied because the thread formats the row after this call has returned. `values.numbers`
        // needs at least one entry per column.
        std::copy(values.numbers.begin(),
                  values.numbers.begin() + static_cast<std::ptrdiff_t>(types_.size()), slot + 1);
        return;
    }
    if (!numbersOnly_) {
        Value at{};
        at.Float64 = time;
        appendValue(VariableType::Float64, at);
        // Numbers, texts and bytes are each indexed by the column's own position, not by a count
        // within their kind.
        for (std::size_t i = 0; i < types_.size(); ++i) {
            append(",", 1);
            switch (kindOf(types_[i])) {
            case ValueKind::number:
                appendValue(types_[i], values.numbers[i]);
                break;
            case ValueKind::text:
                appendQuoted(values.texts[i]);
                break;
            case ValueKind::bytes:
                hex_.clear();
                appendHex(hex_, values.bytes[i]);
                append(hex_.data(), hex_.size());
                break;
            }
        }
        append("\n", 1);
        return;
    }
    // Numbers only: room for the longest row is made once, and the row is
    // written straight into the buffer.
    const std::size_t longest = (types_.size() + 1) * longestNumber + 1;
    // Flushing first leaves nothing to preserve when a very wide row makes the buffer grow. `out`
    // is taken afterwards, as resizing may move the storage.
    if (buffer_.size() - used_ < longest) {
        flush();
        if (buffer_.size() < longest) {
            buffer_.resize(longest);
        }
    }
    char* out = buffer_.data() + used_;
    out = std::to_chars(out, out + longestValue, time).ptr;
    if (allFloat64_) {
        for (std::size_t i = 0; i < types_.size(); ++i) {
            *out++ = ',';
            out = std::to_chars(out, out + longestValue, values.numbers[i].Float64).ptr;
        }
    } else {
        for (std::size_t i = 0; i < types_.size(); ++i) {
            *out++ = ',';
            out = formatValue(out, types_[i], values.numbers[i]);
        }
    }
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.data());
}

void CsvSink::finish() {
    if (writer_) {
        // A copy, since the writer that holds the original is destroyed on the next line.
        const std::string error = writer_->drain();
        writer_.reset();
        if (!error.empty()) {
            throw Failure(error);
        }
    }
    flush();
    // The C stream has a buffer of its own, so an error such as a full disk may show only now.
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
}

// The sinks are held by plain pointer and must outlive the list. They are called in the order they
// were added, and an exception from one ends the round.
void SinkList::header(const std::vector<Variable>& columns) {
    for (OutputSink* sink : sinks_) {
        sink->header(columns);
    }
}

void SinkList::row(double time, const OutputValues& values) {
    for (OutputSink* sink : sinks_) {
        sink->row(time, values);
    }
}

void SinkList::finish() {
    for (OutputSink* sink : sinks_) {
        sink->finish();
    }
}

} // namespace cosim
