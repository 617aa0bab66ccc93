import type { FakeBridgeOptions } from './fakeBridge';
import { showcaseChats } from './demoShowcase/chats';
import { showcaseEntities, showcaseKnowledgeDocs } from './demoShowcase/knowledge';
import { SHOWCASE_OCR_MODEL_REF, showcaseSettings } from './demoShowcase/settings';
import { showcaseDiscoveredSystems } from './demoShowcase/systems';

export { FIT_GAP_REPORT_HTML } from './demoShowcase/report';
export {
  DEMO_PROVIDER_KEY,
  SHOWCASE_OCR_MODEL_REF,
  SHOWCASE_T0,
  SHOWCASE_T1,
  SHOWCASE_T2,
  SHOWCASE_T3,
} from './demoShowcase/settings';

/**
 * The showcase laid over the demo bridge's baseline. A fresh record on every call, so a host
 * that edits it never changes the next demo. Pacing and engine state are the preset's business.
 */
export function buildDemoOverrides(): FakeBridgeOptions {
  return {
    systems: showcaseDiscoveredSystems(),
    settings: showcaseSettings(),
    chats: showcaseChats(),
    kb: { entities: showcaseEntities(), docs: showcaseKnowledgeDocs() },
    modelsInstalled: [SHOWCASE_OCR_MODEL_REF],
  };
}
