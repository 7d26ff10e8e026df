#ifndef FIELDMARK_TOOLS_CAPTUREMERGE_H
#define FIELDMARK_TOOLS_CAPTUREMERGE_H

#include <vector>

#include "tools/captures/CaptureReaders.h"

// Merging captures from several cards and trips into one set of cameras.
//
// Taken in the order of their GPS time (captures without one last, in the
// order read):
// - one capture read twice (the journal line and the POI of the same
//   capture, or one card read twice: same GPS time, codes and position) is
//   counted once;
// - a camera capture joins the camera it sees again: same type and
//   direction, within KSameCameraMetres, headings within KSameHeadingDegrees
//   where both are known; the earliest capture keeps its position, time and
//   name and counts the sightings. Different cameras at one junction (other
//   direction, other heading, other type) stay apart;
// - a "Remove" capture marks the nearest camera of the same direction and
//   heading within KSameCameraMetres as removed instead of adding one; a
//   later sighting of that camera takes the mark away again. A removal that
//   names no camera of the set stays as a removal report;
// - POIs without capture metadata (custom captures, POIs from elsewhere)
//   join one of the same name and category within KSameCameraMetres.
// Distances are great-circle distances, so pairs across the antimeridian
// and near the poles are measured as on the ground.

const double KSameCameraMetres = 50.0;
const double KSameHeadingDegrees = 45.0;

std::vector<TCapture> MergeCaptures(const std::vector<TCapture>& aCaptures);

// The great-circle distance between two captures' positions, in metres.
double CaptureDistanceMetres(const TCapture& aFirst, const TCapture& aSecond);

#endif
