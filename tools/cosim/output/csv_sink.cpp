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
// More than the longest double to_chars writes, with its comma.
constexpr std::size_t longestNumber = 32;

// Rows of numbers as CSV lines at `out`, which has room for them.
char* formatRows(char* out, char* end, const double* numbers, std::size_t rows, std::size_t width) {
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            if (c > 0) {
                *out++ = ',';
            }
            out = std::to_chars(out, end, *numbers++).ptr;
        }
        *out++ = '\n';
    }
    return out;
}

constexpr std::size_t blockRows = 4096;

} // namespace

// The thread that formats and writes blocks of rows. The run fills one
// block while the thread writes the other; they change hands under the lock.
class CsvSink::Writer {
  public:
    Writer(std::FILE* file, const std::string& label, std::size_t width)
        : file_(file), label_(label), width_(width) {
        filling_.resize(blockRows * width);
        writing_.resize(blockRows * width);
        text_.resize(blockRows * (width * longestNumber + 1));
        thread_ = std::thread([this] { work(); });
    }
    ~Writer() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Where the next row's values go.
    double* nextRow() {
        if (filled_ == blockRows && !handOver()) {
            throw Failure(error_);
        }
        return filling_.data() + filled_++ * width_;
    }

    // Hands over what is filled and waits until it is written. Returns the
    // reason the writing failed, or an empty text.
    std::string drain() {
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
        changed_.wait(hold, [this] { return !pending_; });
        if (!error_.empty()) {
            return false;
        }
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
            if (!pending_) {
                return;
            }
            hold.unlock();
            char* const end = formatRows(text_.data(), text_.data() + text_.size(), writing_.data(),
                                         toWrite_, width_);
            const auto size = static_cast<std::size_t>(end - text_.data());
            const bool written = std::fwrite(text_.data(), 1, size, file_) == size;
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
    std::vector<double> filling_;
    std::size_t filled_ = 0;
    // Owned by the thread while pending_ is set.
    std::vector<double> writing_;
    std::size_t toWrite_ = 0;
    std::vector<char> text_;

    std::mutex lock_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool stop_ = false;
    std::string error_;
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
        used_ = 0;
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
    used_ = 0;
}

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

void CsvSink::appendReal(double value) {
    if (buffer_.size() - used_ < longestNumber) {
        flush();
    }
    char* const end = buffer_.data() + buffer_.size();
    used_ = static_cast<std::size_t>(std::to_chars(buffer_.data() + used_, end, value).ptr -
                                     buffer_.data());
}

void CsvSink::appendFloat32(float value) {
    if (buffer_.size() - used_ < longestNumber) {
        flush();
    }
    char* const end = buffer_.data() + buffer_.size();
    used_ = static_cast<std::size_t>(std::to_chars(buffer_.data() + used_, end, value).ptr -
                                     buffer_.data());
}

void CsvSink::appendQuoted(const std::string& text) {
    appendQuotedField(text, [this](const char* part, std::size_t size) { append(part, size); });
}

void CsvSink::header(const std::vector<Variable>& columns) {
    types_.clear();
    float32_.clear();
    for (const Variable& column : columns) {
        types_.push_back(column.type);
        float32_.push_back(column.fmi3Type == Fmi3Type::Float32);
    }
    if (withHeader_) {
        const std::string line = csvHeader(columns);
        append(line.data(), line.size());
    }
    const bool texts =
        std::find(types_.begin(), types_.end(), VariableType::String) != types_.end();
    anyFloat32_ = std::find(float32_.begin(), float32_.end(), 1) != float32_.end();
    if (background_ && !texts && !anyFloat32_) {
        flush();
        writer_ = std::make_unique<Writer>(file_, label_, columns.size() + 1);
    }
}

void CsvSink::row(double time, const OutputValues& values) {
    if (writer_) {
        double* slot = writer_->nextRow();
        *slot++ = time;
        std::copy(values.numbers.begin(),
                  values.numbers.begin() + static_cast<std::ptrdiff_t>(types_.size()), slot);
        return;
    }
    if (!values.texts.empty() || anyFloat32_) {
        appendReal(time);
        for (std::size_t i = 0; i < types_.size(); ++i) {
            append(",", 1);
            if (types_[i] == VariableType::String) {
                appendQuoted(values.texts[i]);
            } else if (float32_[i] != 0) {
                appendFloat32(static_cast<float>(values.numbers[i]));
            } else {
                appendReal(values.numbers[i]);
            }
        }
        append("\n", 1);
        return;
    }
    // Numbers only: room for the longest row is made once, and the row is
    // written straight into the buffer.
    const std::size_t longest = (types_.size() + 1) * longestNumber + 1;
    if (buffer_.size() - used_ < longest) {
        flush();
        if (buffer_.size() < longest) {
            buffer_.resize(longest);
        }
    }
    char* out = buffer_.data() + used_;
    char* const end = buffer_.data() + buffer_.size();
    out = std::to_chars(out, end, time).ptr;
    for (std::size_t i = 0; i < types_.size(); ++i) {
        *out++ = ',';
        out = std::to_chars(out, end, values.numbers[i]).ptr;
    }
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.data());
}

void CsvSink::finish() {
    if (writer_) {
        const std::string error = writer_->drain();
        writer_.reset();
        if (!error.empty()) {
            throw Failure(error);
        }
    }
    flush();
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
}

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
