// The process-wide objects of the gateway's reactor pool and configuration,
// defined in one unit so that they are built in this order when the library
// is loaded and destroyed in the reverse order: the reactor threads stop
// before the objects they use go away. The shared and snapshot reactors are
// made on first use (CVuzReactorManager::Instance), hence after these
// objects, and are stopped before them.
#include "VuzConfigMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzReactorManager.h"
#include "VuzUtility.h"

CVuzUtility CVuzUtility::m_pInstance;
CVuzConfigMgr CVuzConfigMgr::m_instance;
CVuzDevReactorMgr CVuzDevReactorMgr::m_instance;
