#ifndef FIELDMARK_DAVA_MINPUTREADER_H
#define FIELDMARK_DAVA_MINPUTREADER_H

// Polled input: the touch event and the interface of its reader.

// One touch as the touch-screen driver reports it, in screen pixels;
// pressure 0 means the finger or stylus was lifted.
class TTouchEvent
    {
public:
    TTouchEvent() : iX(0), iY(0), iPressure(0) {}
    int iX;
    int iY;
    int iPressure;
    };

// Polled input: each call takes at most one record and never waits.
class MInputReader
    {
public:
    virtual bool ReadTouch(TTouchEvent& aEvent) = 0;
    virtual bool ReadRemote(int& aKey) = 0;
    virtual ~MInputReader() {}
    };

#endif
