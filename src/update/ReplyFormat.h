#pragma once

// The words and delimiters of the update server's replies: the client reads them and
// the reference server writes them. Header only, so the server shares it without the
// program's libraries.
namespace bw::update::reply {

inline constexpr char envelopeMarker[] = "NAKITA IS A DOG";
inline constexpr char envelopeEnd[] = "!##~~##!";
inline constexpr char setDelimiter[] = "!!########!!";
inline constexpr char recordDelimiter[] = "!$$!";
inline constexpr char fieldDelimiter[] = "!##!";
inline constexpr char noUpdate[] = "NO UPDATE";
inline constexpr char updateAvailable[] = "UPDATE_AVAILABLE=";
inline constexpr char serverError[] = "There was and error because of";
inline constexpr char escapedAmpersand[] = "&amp;";

} // namespace bw::update::reply
