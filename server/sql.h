// What the repository needs of a database connection, whichever engine is behind it:
// prepared statements with bound parameters, rows read by column, transaction control.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xw {

enum class Engine { Sqlite, Postgres };

class DbError : public std::runtime_error {
public:
    // `code` is SQLite's result code; `state` PostgreSQL's SQLSTATE (empty for SQLite).
    DbError(const std::string& what, int code, std::string state = {})
        : std::runtime_error(what)
        , m_code(code)
        , m_state(std::move(state))
    {
    }
    int code() const { return m_code; }
    const std::string& state() const { return m_state; }

private:
    int m_code;
    std::string m_state;
};

// One prepared statement of a connection, kept by the connection and reused.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view value) = 0;
    virtual bool step() = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // Forgets bindings and rows, ready for the next use.
    virtual void reset() = 0;
};

// A prepared statement borrowed from its connection's cache; reset when it goes out of scope.
class Statement {
public:
    explicit Statement(Cursor& cursor)
        : m_cursor(&cursor)
    {
    }
    ~Statement() { m_cursor->reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value)
    {
        m_cursor->bind(index, value);
        return *this;
    }
    Statement& bind(int index, int value) { return bind(index, std::int64_t { value }); }
    Statement& bind(int index, std::string_view value)
    {
        m_cursor->bind(index, value);
        return *this;
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value)
    {
        return bind(index, std::string_view(value));
    }
    Statement& bind(int index, bool value) { return bind(index, std::int64_t { value ? 1 : 0 }); }

    template <class... Args> Statement& with(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // True while a row is available; throws DbError on failure.
    bool step() { return m_cursor->step(); }
    // Runs a statement that returns no rows.
    void run()
    {
        while (step()) { }
    }

    std::int64_t integer(int column) const { return m_cursor->integer(column); }
    std::string text(int column) const { return m_cursor->text(column); }
    bool isNull(int column) const { return m_cursor->isNull(column); }

private:
    Cursor* m_cursor;
};

// Statements are written once for both engines: `?` or `?N` for parameters, `RETURNING` for
// new ids, `ON CONFLICT` for upserts. Where the engines differ, `pick` chooses the text.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;
    virtual Statement prepare(std::string_view sql) = 0;
    // Runs one or more statements without parameters (schema, transaction control).
    virtual void exec(const std::string& sql) = 0;
    // Rows changed by the last statement that ran.
    virtual int changes() const = 0;
    // False once the engine has ended or spoiled the open transaction by itself.
    virtual bool inTransaction() const = 0;

    std::string_view pick(std::string_view sqlite, std::string_view postgres) const
    {
        return engine() == Engine::Sqlite ? sqlite : postgres;
    }
};

} // namespace xw
