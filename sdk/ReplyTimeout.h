#ifndef FIELDMARK_SDK_REPLYTIMEOUT_H
#define FIELDMARK_SDK_REPLYTIMEOUT_H

// How long a request waits for its reply.

// The longest SendCommand waits for a reply. The navigation application
// answers within milliseconds; one that has not answered after 30 s is hung
// or has lost the request, and the program must be free again for the
// driver's next "Dropmark" rather than wait for ever. Long enough for an
// application busy with a map reload or a slow card.
const unsigned int KReplyTimeoutMilliseconds = 30000;
// The bound in force is the link's (CNavigationLink::ReplyTimeoutMilliseconds).

#endif
