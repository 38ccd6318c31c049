#include "linereader.h"

#include <limits>

LineReader::LineReader(std::istream& in, std::size_t limit)
    : m_in(in)
    , m_buffer(limit + 1, '\0')
{
}

LineReader::Status LineReader::next(std::string& line)
{
    if (m_ended)
        return Status::End;
    const auto room = static_cast<std::streamsize>(m_buffer.size());
    m_in.getline(m_buffer.data(), room);
    const std::streamsize got = m_in.gcount();
    const bool atEnd = m_in.eof();
    m_ended = atEnd;
    if (m_in.fail() && got >= room - 1) {
        // Longer than the limit: drop the rest of the line.
        if (!atEnd) {
            m_in.clear();
            m_in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            m_ended = m_in.eof();
        }
        return Status::TooLong;
    }
    if (m_in.fail() || (atEnd && got == 0)) {
        m_ended = true;
        return Status::End;
    }
    // gcount counts the newline, except on a last line without one.
    line.assign(m_buffer.data(), static_cast<std::size_t>(atEnd ? got : got - 1));
    return Status::Line;
}
