#pragma once

class CEngineLight;
class Mesh;

// The surfaces a spot light reaches: for every lit beam its frustum is drawn
// as a pyramid, and each pixel under it takes the light's picture projected
// onto the G-buffer surface, shadowed, shaded and attenuated, added into the
// bound scene target. The engine's context is current and the scene target
// bound with the G-buffer's depth copied in.

// Every lit beam light of a visible fixture; the number of lights drawn.
int renderSpotProjection(Mesh *pyramid);
// One light, with the projection program bound and its G-buffer inputs set.
void renderSpotLight(Mesh *pyramid, CEngineLight *light);
