#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw::updateserver {

// The rules a request's head keeps before the server answers it, beyond what the
// HTTP library checks itself. Each returns the status of the refusal, or 0 when
// the request may go on.

// The request target as the client sent it, before the library parses its query:
// the library takes one record of the connection's fixed memory per parameter and,
// when they overflow it, leaves the request unanswered; a target past these limits
// is answered 414 instead, and one with a control byte or a space 400.
constexpr qsizetype maxTargetSize = 8 * 1024;
constexpr qsizetype maxParameters = 64;
unsigned targetStatus(QByteArrayView target);

struct HeaderField
{
    QByteArrayView name;
    QByteArrayView value;
};

struct RequestHead
{
    QByteArrayView version;
    std::vector<HeaderField> fields;
    std::size_t size = 0;
};

// 400 for a malformed head: a field name that is not a token (a space before the
// colon), a control byte in a value, HTTP/1.1 without exactly one Host, or
// Content-Lengths that are not numbers or differ. Past that, 431 for a head over
// maxHead, 411 for a body without a length and 413 for one over maxBody, all
// before any of the body is read.
unsigned headStatus(const RequestHead &head, std::size_t maxHead, std::uint64_t maxBody);

// The library parses a head in place: it writes a NUL over each delimiter (the
// space after the method and the target, a colon, each CR and LF) and hands out
// the strings between them. A NUL the client sent ends a string early: the rest of
// it is left outside every string, or, at the end of a line, the NUL makes one
// more between two strings. A line the library could not read is left out whole.
// True when every byte of `head` outside the `parsed` strings (views into it) is a
// delimiter (a NUL, a space or a tab) and no gap between two strings holds more
// NULs than a line end (two) or, after the last, the end of the head (four).
bool parsedWhole(QByteArrayView head, const std::vector<QByteArrayView> &parsed);

} // namespace bw::updateserver
