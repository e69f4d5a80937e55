#pragma once

namespace bw::shell {

// Names the program to the system: its application name (the folders of its data
// and settings), its desktop entry and its window icon. The desktop takes the
// product's name from that entry. No application display name is set: Qt would add
// it to every window caption on Linux ("Brambleworx - [page] — Brambleworx").
void nameApplication();

} // namespace bw::shell
