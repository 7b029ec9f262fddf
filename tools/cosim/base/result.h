// What a reading step gives back: either the value or an error message for
// the user. Parsing code reports through this and never exits or aborts, so
// that the same functions serve the command line and the fuzz targets.
#ifndef COSIM_BASE_RESULT_H
#define COSIM_BASE_RESULT_H

#include <string>
#include <utility>
#include <variant>

namespace cosim {

struct Error {
    std::string message;
};

template <class T> class Result {
  public:
    Result(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : content_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(content_); }
    const T& value() const { return std::get<0>(content_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(content_).message; }

  private:
    std::variant<T, Error> content_;
};

inline Error fail(std::string message) {
    return Error{std::move(message)};
}

} // namespace cosim

#endif // COSIM_BASE_RESULT_H
