/*
 * Owns the process's single profile builder, which setBuilder() can replace.
 */
#include "QtFPX.h"

#include "QtFPXBuilder.h"

QtFPX::QtFPX()
    : m_builder(new QtFPXBuilder)
{
}

QtFPX::~QtFPX()
{
    delete m_builder;
}

QtFPX *QtFPX::instance()
{
    static QtFPX holder;
    return &holder;
}

void QtFPX::setBuilder(QtFPXBuilder *builder)
{
    // Reinstalling the current builder would otherwise delete it and keep a dangling pointer.
    if (builder == m_builder)
        return;
    delete m_builder;
    m_builder = builder ? builder : new QtFPXBuilder;
}
