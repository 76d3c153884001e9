#pragma once

// The lengths of the tool-path view that a change of units rescales: its limits and the drawing
// pen. The display keeps them (ViewWindow); the settings side only reaches them through these.
struct ViewLengths {
    float& XMin;
    float& ZMin;
    float& XMax;
    float& ZMax;
    float& PenX;
    float& PenZ;
};
