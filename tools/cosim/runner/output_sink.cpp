/*
 * Turns rows of simulation output into CSV text, collected in a one-megabyte buffer that goes to a
 * C stream when it fills up or when finish() is called. header() has to come before the first
 * row(), because it records the column types by which row() chooses between quoted text, single
 * and double precision. Numbers are formatted straight into the buffer, while text is copied in
 * pieces that may straddle a flush. A failed write shows as a Failure from the call that caused
 * the flush. SinkList hands the same calls to several sinks in turn.
 */
#include "output_sink.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "failure.h"
#include "plan.h"

namespace cosim {

namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 20;
// More than the longest double to_chars writes, with its comma.
constexpr std::size_t longestNumber = 32;

} // namespace

CsvSink::CsvSink(std::FILE* file, std::string label)
    : label_(std::move(label)), file_(file), buffer_(bufferSize) {}

// When fopen fails, the throw leaves the constructor, so the destructor does not run and the null
// file_ is never flushed or closed.
CsvSink::CsvSink(const std::string& path, bool withHeader)
    : label_(path), withHeader_(withHeader), buffer_(bufferSize) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        throw Failure("cannot write " + path + ": " + std::strerror(errno));
    }
    owned_ = true;
}

// Write errors are dropped here, since a destructor must not throw; a caller that has to know
// whether the data arrived calls finish() first.
CsvSink::~CsvSink() {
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
        // Emptied before the throw, so that the destructor does not write the same bytes a second
        // time.
        used_ = 0;
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
    used_ = 0;
}

void CsvSink::append(const char* text, std::size_t size) {
    // Text longer than the free space is split: with 10 bytes free and 25 to add, the first pass
    // copies 10, the second flushes and copies the other 15.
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
    // Room for the longest number is made beforehand, so to_chars cannot run out of space and its
    // error code needs no check.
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
    // The float overload writes the shortest text that reads back as the same float: 0.1f becomes
    // 0.1, where the value widened to double would become 0.10000000149011612.
    used_ = static_cast<std::size_t>(std::to_chars(buffer_.data() + used_, end, value).ptr -
                                     buffer_.data());
}

void CsvSink::appendQuoted(const std::string& text) {
    append("\"", 1);
    std::size_t from = 0;
    // Each pass copies up to and including a quote and then adds a second one, so a"b comes out as
    // "a""b".
    for (std::size_t quote = text.find('"'); quote != std::string::npos;
         quote = text.find('"', quote + 1)) {
        append(text.data() + from, quote + 1 - from);
        append("\"", 1);
        from = quote + 1;
    }
    append(text.data() + from, text.size() - from);
    append("\"", 1);
}

void CsvSink::header(const std::vector<Variable>& columns) {
    // The types are recorded even when no header line is written, as row() loops over them.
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
}

void CsvSink::row(double time, const OutputValues& values) {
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
}

void CsvSink::finish() {
    flush();
    // fflush pushes out what stdio still holds, and ferror also catches an error left by an
    // earlier write.
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
    }
}

void SinkList::header(const std::vector<Variable>& columns) {
    // A sink that throws ends the loop, so the sinks after it do not get the call.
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
