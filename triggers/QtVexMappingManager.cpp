#include "QtVexMappingManager.h"

QtVexMappingManager *QtVexMappingManager::s_instance = nullptr;

QtVexMappingManager::QtVexMappingManager(QObject *parent)
    : QObject(parent)
{
    if (!s_instance)
        s_instance = this;
}

QtVexMappingManager::~QtVexMappingManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QtVexMappingManager *QtVexMappingManager::instance()
{
    return s_instance;
}
