#pragma once

// The renderer's companion of a scene node. Until the renderer's engine
// objects arrive it carries nothing: the node only owns and deletes it.
class CEngineObject
{
public:
    CEngineObject() = default;
    CEngineObject(const CEngineObject &) = delete;
    CEngineObject &operator=(const CEngineObject &) = delete;
    virtual ~CEngineObject() = default;
};
