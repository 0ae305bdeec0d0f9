<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QtVexWord</name>
    <message>
        <source>Could not open</source>
        <translation>Impossible d&apos;ouvrir</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Pan range (°)</source>
        <translation>Amplitude pan (°)</translation>
    </message>
</context>
</TS>
