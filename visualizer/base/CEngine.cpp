#include "CEngine.h"

CEngine *CEngine::s_instance = nullptr;

CEngine *CEngine::instance()
{
    if (!s_instance)
        s_instance = new CEngine;
    return s_instance;
}

CEngine::~CEngine()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CEngine::animate()
{
    ++m_steps;
}
