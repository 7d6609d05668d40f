/*
 * Adapts a landscape to the interface through which TMapInput works, so the input code needs no
 * knowledge of TLandscape. The adapter keeps no state beyond two references.
 */
#pragma once

#include "landscape_editing/core/MapInput.h"

class TLandscape;

// The map input's view of an open landscape. Each tool call first hands the document the
// window's current tool settings, which the document's tools read.
class TLandscapeMapDocument : public IMapDocument {
public:
    // Neither object is copied or owned, so both must outlive the adapter.
    TLandscapeMapDocument(TLandscape& landscape, const TToolSettings& tools)
        : landscape_(landscape), tools_(tools) {}

    PointInfo InfoAt(int x, int y) const override;
    float Zoom() const override;
    void ZoomIn(int x, int y) override;
    void ZoomOut() override;
    void ZoomAbout(int x, int y, bool in) override;
    void Pan(int dx, int dy) override;
    void SaveViewCrop(int x, int y) override;
    void SelectObjectAt(int x, int y) override;
    void SelectObjectsInRect(TPointI a, TPointI b) override;
    void ClearSelectionRect() override;
    void DuplicateSelection() override;
    void MoveSelection(TPointI from, int x, int y) override;
    void PlaceObjects(int x, int y, bool brush) override;
    void DeleteObjectsInRadius(int x, int y) override;
    void PaintForest(int x, int y, bool erase) override;
    void FlattenTerrain(int x, int y) override;
    void DeleteSelection() override;
    void SetSelectedSize(float size) override;
    void RotateSelection(int position, int previous) override;
    void Draw() override;
    int ObjectToolRingRadius(int radius) const override;

private:
    // Const so that const methods may use it too, although it writes to the landscape: a const
    // method may still change what a reference member refers to.
    TLandscape& tooled() const;

    TLandscape& landscape_;
    // Refers to the live settings, so later changes are seen at the next tooled call.
    const TToolSettings& tools_;
};
