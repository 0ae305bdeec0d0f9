// Sends one ramp frame (channel i = i % 256) the way the controller does:
// a virtual Art-Net device made by the hardware output manager, one Art-Net
// port, project universe 0 holding the ramp, one sendDmx. Used by the OLA
// peer test:
//   artnet_ramp_sender <node ip> <local address> <port address>
#include "CDeviceList.h"
#include "CDmxBufferSet.h"
#include "CFixtureAddr.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: artnet_ramp_sender <node ip> <local address> <port address>\n");
        return 2;
    }
    const QHostAddress node(args.at(1));
    const QHostAddress local(args.at(2));
    if (node.protocol() != QAbstractSocket::IPv4Protocol || !node.isLoopback() || !local.isLoopback()) {
        std::fprintf(stderr, "artnet_ramp_sender: loopback IPv4 addresses only\n");
        return 2;
    }
    const int address = args.at(3).toInt();
    if (address < 0 || address > 255) {
        std::fprintf(stderr, "artnet_ramp_sender: a port address of net 0 (0..255)\n");
        return 2;
    }

    // The settings the program would read from its _global.ini.
    QTemporaryDir settingsDir;
    QGlobalIni::setFilePath(settingsDir.filePath(QStringLiteral("_global.ini")));
    {
        QGlobalIni ini;
        ini.setValue(QStringLiteral("ArtNet/LocalAddress"), local.toString());
        HardwareOutputManager::applyArtNetSettings(ini);
    }

    CDeviceList devices;
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    manager->setDeviceList(&devices);
    manager->onEndEnumeration();

    RVK_Device *device = manager->createVirtualArtNetDevice(
        node, QHostAddress(node.toIPv4Address() | 0x00ffffffu), QStringLiteral("OLA"));
    RVK_DmxPort *port = device ? manager->addArtNetPort(device, address) : nullptr;
    int status = 0;
    if (!port || !device->isOpen()) {
        std::fprintf(stderr, "artnet_ramp_sender: no Art-Net port\n");
        status = 1;
    } else {
        manager->setOutputPortUniverse(port, 0);
        CFixtureAddr::setUniverseCount(1);
        CDmxBufferSet universes(1);
        universes.buffers[0].resize(512);
        for (int i = 0; i < 512; ++i)
            universes.buffers[0][i] = char(i % 256);
        manager->setUniverseBuffers(&universes);
        const quint64 before = port->sentFrames();
        manager->sendDmx();
        if (port->sentFrames() != before + 1) {
            std::fprintf(stderr, "artnet_ramp_sender: %s\n",
                         RVK_Ranvik::getLastErrorDescription().toStdString().c_str());
            status = 1;
        }
        manager->setUniverseBuffers(nullptr);
    }
    delete manager;
    QGlobalIni::setFilePath(QString());
    return status;
}
