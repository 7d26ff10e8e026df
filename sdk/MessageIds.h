#ifndef FIELDMARK_SDK_MESSAGEIDS_H
#define FIELDMARK_SDK_MESSAGEIDS_H

#include <stdint.h>

// The ids of the requests this program sends: one counter for the whole
// process, shared by every layer, so that a reply to an earlier request can
// never be taken for the answer to a later one. A restarted program starts
// past every id its earlier runs may have used: ids are handed out in blocks
// of KMessageIdBlock, and before the first id of a block is used the end of
// the block is noted in the hidden file "/var/run/.Fieldmark.ids" (4 bytes in
// the device's byte order, written under a temporary name, then renamed into
// place); a new block starts at the noted end, or at the real-time clock's
// seconds since 2024 when they are further on (the note is gone after a
// reboot, and so is everything it guards against). Ids stay within
// 1 .. INT32_MAX, so a peer that reads them as signed numbers reads them as
// written.

const uint32_t KMessageIdBlock = 256;

// The id for the next request; never one handed out before in this process,
// nor by an earlier run whose note was kept.
uint32_t NextMessageId();

// The id NextMessageId will give next, without using it up (a block is noted
// already when one has to start). For tests that place a reply before the
// request goes out.
uint32_t PeekNextMessageId();

#endif
