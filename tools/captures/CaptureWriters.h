#ifndef FIELDMARK_TOOLS_CAPTUREWRITERS_H
#define FIELDMARK_TOOLS_CAPTUREWRITERS_H

#include <string>
#include <vector>

#include "tools/captures/CaptureReaders.h"

// A set of captures in the formats maps and map tools read. Every text is
// written as UTF-8 (names read as Windows-1252 when they are not UTF-8).
//
// - CSV: one header line, one line a capture; control characters in a field
//   become \xHH, a field holding ',' or '"' is quoted.
// - GPX 1.1: a waypoint a capture with its GPS time, its type, a readable
//   description and the capture's fields as extension elements in
//   KCaptureGpxNamespace, each a number or a word, so that readers type them
//   (0 and 1 for flags).
// - GeoJSON (RFC 7946): a FeatureCollection of points with typed properties.
// - OpenStreetMap XML: new nodes (negative ids) for JOSM, never a deletion.
// - OV2: a category file of simple POI records as the navigation
//   application writes them, removed cameras and removal reports left out.

enum ECaptureFormat
    {
    EFormatCsv,
    EFormatGpx,
    EFormatGeoJson,
    EFormatOsm,
    EFormatOv2
    };

extern const char KCaptureGpxNamespace[];

// The format named aName ("csv", "gpx", "geojson", "osm", "ov2"); false for
// any other name.
bool CaptureFormatByName(const char* aName, ECaptureFormat& aFormat);

std::string WriteCaptures(const std::vector<TCapture>& aCaptures, ECaptureFormat aFormat);

// How many of aCaptures an OV2 file leaves out (removed cameras, removal
// reports, custom captures that belong to their own category files).
int CapturesLeftOutOfOv2(const std::vector<TCapture>& aCaptures);

#endif
