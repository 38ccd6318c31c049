// The engine front ends' input: one line at a time, where a line longer than the limit is
// refused without ever being kept whole (no command is anywhere near that long).
#pragma once

#include <cstddef>
#include <istream>
#include <string>

class LineReader {
public:
    enum class Status {
        Line, // `line` holds the next line, without its end
        TooLong, // a line over the limit was read past and dropped
        End, // no more input
    };

    LineReader(std::istream& in, std::size_t limit);
    Status next(std::string& line);

private:
    std::istream& m_in;
    std::string m_buffer;
    bool m_ended = false;
};
