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

// The merged set with a grid index over the earth's surface.
class TMergedSet
    {
public:
    std::vector<TCapture> iEntries;

    // Entries within KSameCameraMetres of aCapture, nearest first.
    std::vector<size_t> Near(const TCapture& aCapture) const
        {
        const TPoint tmpPoint = OnEarth(aCapture);
        const long long tmpX = static_cast<long long>(floor(tmpPoint.iX / KCellMetres));
        const long long tmpY = static_cast<long long>(floor(tmpPoint.iY / KCellMetres));
        const long long tmpZ = static_cast<long long>(floor(tmpPoint.iZ / KCellMetres));
        std::vector<std::pair<double, size_t>> tmpFound;
        for (long long tmpDx = -1; tmpDx <= 1; ++tmpDx)
            {
            for (long long tmpDy = -1; tmpDy <= 1; ++tmpDy)
                {
                for (long long tmpDz = -1; tmpDz <= 1; ++tmpDz)
                    {
                    const auto tmpCell = iCells.find(CellKey(tmpX + tmpDx, tmpY + tmpDy, tmpZ + tmpDz));
                    if (tmpCell == iCells.end())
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

    void Add(const TCapture& aCapture)
        {
        const TPoint tmpPoint = OnEarth(aCapture);
        const uint64_t tmpKey = CellKey(static_cast<long long>(floor(tmpPoint.iX / KCellMetres)),
                                        static_cast<long long>(floor(tmpPoint.iY / KCellMetres)),
                                        static_cast<long long>(floor(tmpPoint.iZ / KCellMetres)));
        iCells[tmpKey].push_back(iEntries.size());
        iEntries.push_back(aCapture);
        }

private:
    std::unordered_map<uint64_t, std::vector<size_t>> iCells;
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
    const std::vector<size_t> tmpNear = aSet.Near(aCapture);
    for (size_t tmpIndex : tmpNear)
        {
        if (SameCapture(aSet.iEntries[tmpIndex], aCapture))
            {
            return true; // read twice: counted once
            }
        }
    const bool tmpRemoval = IsRemovalCapture(aCapture);
    for (size_t tmpIndex : tmpNear)
        {
        TCapture& tmpEntry = aSet.iEntries[tmpIndex];
        if (tmpRemoval && tmpEntry.iCamera && NamesCamera(tmpEntry, aCapture))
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
