#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace Api {

// The outcome of one backend call: the value it delivers or the text to show, never both
// and never neither. Texts from the backend pass through unchanged (one may be empty).
template <class T> class Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    static Result failure(QString error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only on success.
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // Only on failure.
    const QString& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};

// A call that delivers nothing but its success.
template <> class Result<void> {
public:
    static Result success() { return Result(); }
    static Result failure(QString error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return *m_error; }

private:
    Result() = default;
    std::optional<QString> m_error;
};

} // namespace Api
