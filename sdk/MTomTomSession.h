#ifndef FIELDMARK_SDK_MTOMTOMSESSION_H
#define FIELDMARK_SDK_MTOMTOMSESSION_H

// One message exchange awaiting its reply, or an incoming message to answer.
// A plain heap object: whoever receives one deletes it.
class MTomTomSession
    {
public:
    virtual ~MTomTomSession() {}
    };

#endif
