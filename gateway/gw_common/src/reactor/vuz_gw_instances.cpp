// The process-wide objects of the gateway's reactors and configuration,
// defined in one unit so that they are built in this order when the library
// is loaded and destroyed in the reverse order: the reactor threads stop
// before the objects they use go away.
#include "VuzConfigMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzReactorManager.h"
#include "VuzUtility.h"

CVuzUtility CVuzUtility::m_pInstance;
CVuzConfigMgr CVuzConfigMgr::m_instance;
CVuzDevReactorMgr CVuzDevReactorMgr::m_instance;
CVuzReactorManager CVuzReactorManager::m_instance;
