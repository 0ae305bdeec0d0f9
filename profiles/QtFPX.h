#pragma once

class QtFPXBuilder;

// Holds the program's profile builder. Until a program installs its own, the
// base builder answers, so that no reader ever finds the holder empty.
class QtFPX
{
public:
    static QtFPX *instance();

    QtFPXBuilder *builder() const { return m_builder; }
    // Takes ownership and deletes the builder it replaces; null puts the base
    // builder back.
    void setBuilder(QtFPXBuilder *builder);

    virtual ~QtFPX();

private:
    QtFPX();
    QtFPX(const QtFPX &) = delete;
    QtFPX &operator=(const QtFPX &) = delete;

    QtFPXBuilder *m_builder;
};
