#pragma once

// Name lookups, watched: the test binary holds its own getaddrinfo, which
// Qt's lookups reach before the C library's. A lookup of a name ending in
// ".held.test" waits until the test lets it go, then finds nothing; every
// other name is looked up as usual. Built as a library too, for a program
// under test to load first (LD_PRELOAD): there such a lookup never ends, and
// HELD_LOOKUPS_MARK in its environment names a file made as one begins.
namespace HeldLookups {

// Lookups of such names that are waiting now.
int waiting();
// Lets every waiting lookup go, and those to come until the next hold().
void release();
// Lookups of such names wait again (the state a test binary starts in).
void hold();

} // namespace HeldLookups
