#pragma once

#include <QObject>

// Receives every trigger input, runs the mappings and sends feedback. Model
// code reaches it through instance(), which is null before the services
// exist and after shut-down, so every caller accepts null.
class QtVexMappingManager : public QObject
{
    Q_OBJECT
public:
    explicit QtVexMappingManager(QObject *parent = nullptr);
    ~QtVexMappingManager() override;

    static QtVexMappingManager *instance();

private:
    static QtVexMappingManager *s_instance;
};
