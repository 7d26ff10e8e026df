#include "tools/captures/CaptureMerge.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

namespace
{
const double KEarthRadiusMetres = 6371008.8;
const double KPi = 3.14159265358979323846;
// Grid cells of the index, in metres on each axis of the earth's centre
// frame: twice the merge distance, so a match lies in a neighbouring cell.
const double KCellMetres = 2 * KSameCameraMetres;

double Radians(int32_t aUnits)
    {
    return aUnits / 100000.0 * KPi / 180.0;
    }

bool SameOrUnknownHeading(const TCapture& aFirst, const TCapture& aSecond)
    {
    double tmpFirst = 0;
    double tmpSecond = 0;
    if (!CaptureHeading(aFirst, tmpFirst) || !CaptureHeading(aSecond, tmpSecond))
        {
        return true;
        }
    double tmpApart = fabs(tmpFirst - tmpSecond);
    if (tmpApart > 180)
        {
        tmpApart = 360 - tmpApart;
        }
    return tmpApart <= KSameHeadingDegrees;
    }

bool SameCapture(const TCapture& aFirst, const TCapture& aSecond)
    {
    return aFirst.iCamera == aSecond.iCamera && aFirst.iCustom == aSecond.iCustom
           && aFirst.iTimestamp == aSecond.iTimestamp && aFirst.iType == aSecond.iType
           && aFirst.iSpeedCode == aSecond.iSpeedCode && aFirst.iDirection == aSecond.iDirection
           && (aFirst.iCamera || aFirst.iName == aSecond.iName)
           && llabs(static_cast<long long>(aFirst.iLongitude) - aSecond.iLongitude) <= 1
           && llabs(static_cast<long long>(aFirst.iLatitude) - aSecond.iLatitude) <= 1;
    }

// aCapture joins aCamera (both cameras, aCapture not a removal).
bool SameCamera(const TCapture& aCamera, const TCapture& aCapture)
    {
    return aCamera.iType == aCapture.iType && aCamera.iDirection == aCapture.iDirection
           && SameOrUnknownHeading(aCamera, aCapture);
    }

// The removal aRemoval names aCamera.
bool NamesCamera(const TCapture& aCamera, const TCapture& aRemoval)
    {
    return !IsRemovalCapture(aCamera) && aCamera.iDirection == aRemoval.iDirection
           && SameOrUnknownHeading(aCamera, aRemoval);
    }

bool SamePoi(const TCapture& aPoi, const TCapture& aCapture)
    {
    return aPoi.iCustom == aCapture.iCustom && aPoi.iCategory == aCapture.iCategory && aPoi.iName == aCapture.iName;
    }

struct TPoint
    {
    double iX;
    double iY;
    double iZ;
    };

TPoint OnEarth(const TCapture& aCapture)
    {
    const double tmpLatitude = Radians(aCapture.iLatitude);
    const double tmpLongitude = Radians(aCapture.iLongitude);
    return {KEarthRadiusMetres * cos(tmpLatitude) * cos(tmpLongitude),
            KEarthRadiusMetres * cos(tmpLatitude) * sin(tmpLongitude), KEarthRadiusMetres * sin(tmpLatitude)};
    }

uint64_t CellKey(long long aX, long long aY, long long aZ)
    {
    // Each axis spans about 2 x 6371 km / 100 m = 127,421 cells: 17 bits.
    const uint64_t tmpMask = (1u << 20) - 1;
    return ((static_cast<uint64_t>(aX) & tmpMask) << 40) | ((static_cast<uint64_t>(aY) & tmpMask) << 20)
           | (static_cast<uint64_t>(aZ) & tmpMask);
    }

uint64_t Mix(uint64_t aSeed, uint64_t aValue)
    {
    return aSeed ^ (aValue + 0x9E3779B97F4A7C15ull + (aSeed << 6) + (aSeed >> 2));
    }

// What a capture can join: cameras of its type and direction, POIs of its
// name and category. Equal kinds give equal keys (unequal ones rarely do;
// every candidate is checked all the same).
uint64_t KindKey(const TCapture& aCapture)
    {
    if (aCapture.iCamera)
        {
        return Mix(Mix(1, static_cast<uint64_t>(aCapture.iType)), static_cast<uint64_t>(aCapture.iDirection));
        }
    return Mix(Mix(2, std::hash<std::string>()(aCapture.iName)),
               Mix(aCapture.iCustom ? 1 : 0, std::hash<std::string>()(aCapture.iCategory)));
    }

// What a removal can name: cameras of its direction.
uint64_t DirectionKey(const TCapture& aCapture)
    {
    return Mix(3, static_cast<uint64_t>(aCapture.iDirection));
    }

// The merged set with grid indexes over the earth's surface: one cell a
// kind (so that many POIs at one place that cannot join are never compared),
// and one a direction for the cameras that removals look for.
class TMergedSet
    {
public:
    std::vector<TCapture> iEntries;

    // Entries of the same kind within KSameCameraMetres of aCapture, nearest
    // first.
    std::vector<size_t> NearOfKind(const TCapture& aCapture) const
        {
        return Near(iByKind, aCapture, KindKey(aCapture));
        }

    // Cameras of aCapture's direction within KSameCameraMetres, nearest first.
    std::vector<size_t> NearOfDirection(const TCapture& aCapture) const
        {
        return Near(iByDirection, aCapture, DirectionKey(aCapture));
        }

    void Add(const TCapture& aCapture)
        {
        const uint64_t tmpCell = CellOf(aCapture, 0, 0, 0);
        iByKind[Mix(tmpCell, KindKey(aCapture))].push_back(iEntries.size());
        if (aCapture.iCamera)
            {
            iByDirection[Mix(tmpCell, DirectionKey(aCapture))].push_back(iEntries.size());
            }
        iEntries.push_back(aCapture);
        }

private:
    typedef std::unordered_map<uint64_t, std::vector<size_t>> TIndex;

    static uint64_t CellOf(const TCapture& aCapture, int aDx, int aDy, int aDz)
        {
        const TPoint tmpPoint = OnEarth(aCapture);
        return CellKey(static_cast<long long>(floor(tmpPoint.iX / KCellMetres)) + aDx,
                       static_cast<long long>(floor(tmpPoint.iY / KCellMetres)) + aDy,
                       static_cast<long long>(floor(tmpPoint.iZ / KCellMetres)) + aDz);
        }

    std::vector<size_t> Near(const TIndex& aIndex, const TCapture& aCapture, uint64_t aKey) const
        {
        std::vector<std::pair<double, size_t>> tmpFound;
        for (int tmpDx = -1; tmpDx <= 1; ++tmpDx)
            {
            for (int tmpDy = -1; tmpDy <= 1; ++tmpDy)
                {
                for (int tmpDz = -1; tmpDz <= 1; ++tmpDz)
                    {
                    const auto tmpCell = aIndex.find(Mix(CellOf(aCapture, tmpDx, tmpDy, tmpDz), aKey));
                    if (tmpCell == aIndex.end())
                        {
                        continue;
                        }
                    for (size_t tmpIndex : tmpCell->second)
                        {
                        const double tmpDistance = CaptureDistanceMetres(iEntries[tmpIndex], aCapture);
                        if (tmpDistance <= KSameCameraMetres)
                            {
                            tmpFound.push_back({tmpDistance, tmpIndex});
                            }
                        }
                    }
                }
            }
        std::sort(tmpFound.begin(), tmpFound.end());
        std::vector<size_t> tmpNear;
        for (const auto& tmpEntry : tmpFound)
            {
            tmpNear.push_back(tmpEntry.second);
            }
        return tmpNear;
        }

    TIndex iByKind;
    TIndex iByDirection;
    };

// GPS time order, captures without a time after all others.
bool Earlier(const TCapture* aFirst, const TCapture* aSecond)
    {
    if (aFirst->iTimestamp.empty() != aSecond->iTimestamp.empty())
        {
        return !aFirst->iTimestamp.empty();
        }
    return aFirst->iTimestamp < aSecond->iTimestamp;
    }

// Finds the entry aCapture joins; false when it is a new one.
bool Join(TMergedSet& aSet, const TCapture& aCapture)
    {
    const std::vector<size_t> tmpNear = aSet.NearOfKind(aCapture);
    for (size_t tmpIndex : tmpNear)
        {
        if (SameCapture(aSet.iEntries[tmpIndex], aCapture))
            {
            return true; // read twice: counted once
            }
        }
    const bool tmpRemoval = IsRemovalCapture(aCapture);
    for (size_t tmpIndex : tmpRemoval ? aSet.NearOfDirection(aCapture) : std::vector<size_t>())
        {
        TCapture& tmpEntry = aSet.iEntries[tmpIndex];
        if (tmpEntry.iCamera && NamesCamera(tmpEntry, aCapture))
            {
            tmpEntry.iRemoved = true;
            tmpEntry.iRemovedAt = aCapture.iTimestamp;
            return true;
            }
        }
    for (size_t tmpIndex : tmpNear)
        {
        TCapture& tmpEntry = aSet.iEntries[tmpIndex];
        const bool tmpSame = aCapture.iCamera ? tmpEntry.iCamera && SameCamera(tmpEntry, aCapture)
                                              : !tmpEntry.iCamera && SamePoi(tmpEntry, aCapture);
        if (tmpSame)
            {
            ++tmpEntry.iSightings;
            // Seen again after it was reported removed: it is back.
            if (tmpEntry.iRemoved && !aCapture.iTimestamp.empty() && aCapture.iTimestamp > tmpEntry.iRemovedAt)
                {
                tmpEntry.iRemoved = false;
                tmpEntry.iRemovedAt.clear();
                }
            return true;
            }
        }
    return false;
    }
}

double CaptureDistanceMetres(const TCapture& aFirst, const TCapture& aSecond)
    {
    const double tmpLatitude1 = Radians(aFirst.iLatitude);
    const double tmpLatitude2 = Radians(aSecond.iLatitude);
    const double tmpDLatitude = tmpLatitude2 - tmpLatitude1;
    const double tmpDLongitude = Radians(aSecond.iLongitude) - Radians(aFirst.iLongitude);
    const double tmpA = sin(tmpDLatitude / 2) * sin(tmpDLatitude / 2)
                        + cos(tmpLatitude1) * cos(tmpLatitude2) * sin(tmpDLongitude / 2) * sin(tmpDLongitude / 2);
    return 2 * KEarthRadiusMetres * asin(sqrt(std::min(1.0, tmpA)));
    }

std::vector<TCapture> MergeCaptures(const std::vector<TCapture>& aCaptures)
    {
    std::vector<const TCapture*> tmpOrder;
    for (const TCapture& tmpCapture : aCaptures)
        {
        tmpOrder.push_back(&tmpCapture);
        }
    std::stable_sort(tmpOrder.begin(), tmpOrder.end(), Earlier);
    TMergedSet tmpSet;
    for (const TCapture* tmpCapture : tmpOrder)
        {
        if (!Join(tmpSet, *tmpCapture))
            {
            tmpSet.Add(*tmpCapture);
            }
        }
    return tmpSet.iEntries;
    }
