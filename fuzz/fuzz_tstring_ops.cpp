// Sequences of TString operations on small buffers. Every byte between the
// end of the capacity and the end of the guard region is checked after each
// operation: nothing may be written past the capacity.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib/TString.h"

namespace
{
// Not zero, so a terminator written one byte too far shows up as a change.
const unsigned char KGuardByte = 0xA5;

// Places the guard behind the string object, so that a write running past the string's end lands
// in bytes that CheckGuard looks at.
template <int N>
struct TGuarded
    {
    TStringBuffer<N> iString;
    unsigned char iGuard[24];
    };

// Reads operands from the input, returning 0 when it runs out.
struct TInput
    {
    const uint8_t* iData;
    size_t iSize;

    // An exhausted input keeps giving zeros, so an operation cut off in the middle of its operands
    // still runs, with zeros for the rest.
    unsigned int Byte()
        {
        if (iSize == 0)
            {
            return 0;
            }
        --iSize;
        return *iData++;
        }

    int Int()
        {
        const unsigned int tmpLow = Byte();
        const unsigned int tmpHigh = Byte();
        // The low byte comes first and the cast to 16 bits brings in the sign: bytes FE FF give
        // -2. Lengths and positions can therefore be negative.
        return static_cast<int>(static_cast<int16_t>(tmpLow | (tmpHigh << 8)));
        }

    // A heap copy of up to 15 input bytes, exactly sized.
    char* Text(int& aLength)
        {
        // The remainder gives 0 to 15 and is then cut to what is left after the length byte
        // itself: 0x2A asks for 10 bytes but gets 3 when only 3 remain.
        aLength = static_cast<int>(Byte() % 16);
        if (static_cast<size_t>(aLength) > iSize)
            {
            aLength = static_cast<int>(iSize);
            }
        // The extra byte holds the zero, so even an empty text is a valid string. The caller owns
        // the block and must free it.
        char* tmpText = static_cast<char*>(malloc(static_cast<size_t>(aLength) + 1));
        memcpy(tmpText, iData, static_cast<size_t>(aLength));
        tmpText[aLength] = 0;
        iData += aLength;
        iSize -= static_cast<size_t>(aLength);
        return tmpText;
        }
    };

template <int N>
void CheckGuard(const TGuarded<N>& aGuarded)
    {
    const TString& tmpString = aGuarded.iString;
    if (tmpString.ByteLength() < 0 || tmpString.ByteLength() > N || tmpString.Capacity() != N)
        {
        abort();
        }
    const unsigned char* tmpStart = reinterpret_cast<const unsigned char*>(tmpString.Ptr()) + N;
    // The end is that of the whole object, so any spare bytes between the capacity and iGuard are
    // checked as well.
    const unsigned char* tmpEnd = reinterpret_cast<const unsigned char*>(&aGuarded) + sizeof(aGuarded);
    for (const unsigned char* tmpByte = tmpStart; tmpByte < tmpEnd; ++tmpByte)
        {
        if (*tmpByte != KGuardByte)
            {
            abort();
            }
        }
    }

// Applies operations to one string of capacity N until the input is used up. Each round takes at
// least the operation byte, so the loop ends. The string keeps its content between rounds, so an
// operation starts from whatever state the earlier ones left.
template <int N>
void Run(TInput& aInput)
    {
    TGuarded<N>* tmpGuarded = new TGuarded<N>;
    TString& tmpString = tmpGuarded->iString;
    unsigned char* tmpAfter = reinterpret_cast<unsigned char*>(tmpString.Ptr()) + N;
    // Fills the same range that CheckGuard reads, from the end of the capacity to the end of the
    // object. This has to follow construction and come before the first operation.
    memset(tmpAfter, KGuardByte, static_cast<size_t>(reinterpret_cast<unsigned char*>(tmpGuarded + 1) - tmpAfter));
    // Collects the results of the reading operations; it is unsigned so that the sums wrap instead
    // of overflowing.
    unsigned int tmpSink = 0;
    while (aInput.iSize > 0)
        {
        const unsigned int tmpOperation = aInput.Byte() % 20;
        int tmpLength = 0;
        char* tmpText = nullptr;
        switch (tmpOperation)
            {
            case 0:
                tmpText = aInput.Text(tmpLength);
                tmpString.Copy(tmpText, tmpLength);
                break;
            case 1:
                tmpText = aInput.Text(tmpLength);
                tmpString.Append(tmpText, tmpLength);
                break;
            case 2:
                tmpText = aInput.Text(tmpLength);
                tmpString.Append(TString(tmpText, tmpLength));
                break;
            case 3:
                // The mask turns a negative operand into a code from 0 to 0xFFFF: -2 is passed as
                // 0xFFFE.
                tmpString.AppendChar(static_cast<unsigned int>(aInput.Int()) & 0xffffu);
                break;
            case 4:
                tmpText = aInput.Text(tmpLength);
                // The remainder keeps its sign, so positions run from -7 to 7 and include ones
                // before the start of the string.
                tmpString.Insert(aInput.Int() % 8, TString(tmpText, tmpLength));
                break;
            case 5:
                tmpString.SetLength(aInput.Int());
                break;
            case 6:
                tmpString.ToWide();
                break;
            case 7:
                tmpSink += static_cast<unsigned int>(tmpString.ZeroTerminate()[0]);
                break;
            case 8:
                tmpSink += static_cast<unsigned int>(tmpString.ZeroTerminatedPtr()[0]);
                break;
            case 9:
                tmpText = aInput.Text(tmpLength);
                // The text is an argument and not the format, so a '%' in it is not read as a
                // directive. A text "ab" of length 2 asks for "ab2".
                tmpString.Format("%s%d", tmpText, tmpLength);
                break;
            case 10:
                {
                TString tmpView = tmpString.Right(aInput.Int() % 8);
                tmpString.Copy(tmpView); // overlapping copy from itself
                break;
                }
            case 11:
                {
                TString tmpView = tmpString.Left(aInput.Int() % 8);
                tmpString.Append(tmpView);
                break;
                }
            case 12:
                {
                TString tmpView = tmpString.Right(aInput.Int() % 8);
                // The view is taken from this same string, so making room at the position can move
                // the very bytes that are to be inserted.
                tmpString.Insert(aInput.Int() % 8, tmpView);
                break;
                }
            case 13:
                tmpSink += static_cast<unsigned int>(tmpString.CharAt(aInput.Int()));
                break;
            case 14:
                {
                tmpText = aInput.Text(tmpLength);
                TString tmpOther(tmpText, tmpLength);
                const int tmpForward = tmpString.Compare(tmpOther);
                // The two results must be exact negatives, in size as well as in sign, and a
                // string compared with itself must give 0.
                if (tmpForward != -tmpOther.Compare(tmpString) || tmpString.Compare(tmpString) != 0)
                    {
                    abort(); // ordering must be antisymmetric
                    }
                tmpSink += static_cast<unsigned int>(tmpForward);
                break;
                }
            case 15:
                tmpSink += static_cast<unsigned int>(tmpString.ToInt()) + static_cast<unsigned int>(tmpString.Length())
                    + static_cast<unsigned int>(tmpString.MaxLength());
                break;
            case 16:
                {
                TString tmpView = tmpString.Right(aInput.Int());
                // The index runs up to the length itself, so CharAt is also asked for the
                // character just past the end; an empty view still gets one such read.
                for (int tmpIndex = 0; tmpIndex <= tmpView.Length(); ++tmpIndex)
                    {
                    tmpSink += static_cast<unsigned int>(tmpView.CharAt(tmpIndex));
                    }
                break;
                }
            case 17:
                {
                TString tmpView = tmpString.Left(aInput.Int());
                // CharAt(0) is called even when the view is empty.
                tmpSink += static_cast<unsigned int>(tmpView.Length()) + static_cast<unsigned int>(tmpView.CharAt(0));
                break;
                }
            case 18:
                tmpText = aInput.Text(tmpLength);
                tmpString.Copy(TString(tmpText, tmpLength));
                break;
            default:
                tmpString.AppendChar(aInput.Byte());
                break;
            }
        // Still null for an operation that took no text, which free ignores.
        free(tmpText);
        CheckGuard(*tmpGuarded);
        }
    delete tmpGuarded;
    if (tmpSink == 0x7fffffffu)
        {
        abort(); // keeps the reads from being optimised away
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
    {
    TInput tmpInput = {aData, aSize};
    // The first byte picks the capacity and the rest feed the operations: 9 leaves remainder 3 and
    // runs with capacity 7. An empty input counts as 0 and performs no operation.
    switch (tmpInput.Byte() % 6)
        {
        case 0: Run<1>(tmpInput); break;
        case 1: Run<2>(tmpInput); break;
        case 2: Run<3>(tmpInput); break;
        case 3: Run<7>(tmpInput); break;
        case 4: Run<8>(tmpInput); break;
        default: Run<13>(tmpInput); break;
        }
    return 0;
    }
