import { memo, useCallback, useMemo } from 'react';
import type { Attachment } from '../../api';
import { throttledStore, useStoreSelector, type ValueStore } from '../../kit';
import { ChatComposer, type ChatComposerProps } from '../composer/ChatComposer';
import { ContextChip } from '../composer/ContextChip';
import {
  attachmentBytes,
  gaugeInputs,
  draftQuarters,
  turnFigures,
  type TurnFigures,
} from './gauge';
import type { TurnsStore } from './liveTurns';
import { sendDisabledReason } from './request';

export interface GaugeSettings {
  /** The valid per-chat override; ignored while a local model is chosen. */
  override: string;
  localRef: string;
  providerModel: string;
  ratio: number;
}

type OwnProps =
  | 'draft'
  | 'onClearMentionToken'
  | 'sendDisabledReason'
  | 'contextGauge'
  | 'contextTokens'
  | 'contextWindow'
  | 'contextModelId'
  | 'contextCalibrated'
  | 'contextUsage';

export interface DraftComposerProps extends Omit<ChatComposerProps, OwnProps> {
  /** The draft text; the view reads and writes it without re-rendering. */
  draft: ValueStore<string>;
  turnsStore: TurnsStore;
  gauge: GaugeSettings;
  pendingPlan: boolean;
  /** A send, plan approval or invitation answer is under way. */
  sendPending: boolean;
}

const isBlank = (s: string) => s.trim() === '';

/**
 * The composer with the draft text it owns: a key press renders only the gauge, never
 * the transcript or the rest of the chat view; the composer itself renders when the draft
 * turns empty or not.
 */
export const DraftComposer = memo(function DraftComposer({
  draft,
  turnsStore,
  gauge,
  pendingPlan,
  sendPending,
  ...composer
}: DraftComposerProps) {
  const blank = useStoreSelector(draft, isBlank);
  const { textareaRef } = composer;

  const onClearMentionToken = useCallback(
    (start: number, caret: number) => {
      draft.set((d) => d.slice(0, start) + d.slice(Math.max(start, caret)));
      requestAnimationFrame(() => {
        const el = textareaRef.current;
        if (el) el.setSelectionRange(start, start);
      });
    },
    [draft, textareaRef],
  );

  // The gauge reads the draft itself: one element for every key keeps the footer around
  // it from rendering again.
  const { attachments, onCompactNow, compactDisabled } = composer;
  const contextGauge = useMemo(
    () => (
      <LiveGauge
        store={turnsStore}
        draft={draft}
        attachments={attachments}
        settings={gauge}
        onCompactNow={onCompactNow}
        disabled={compactDisabled}
      />
    ),
    [turnsStore, draft, attachments, gauge, onCompactNow, compactDisabled],
  );

  const reason = sendDisabledReason({
    llmReady: composer.llmReady !== false,
    attachments: composer.attachments,
    planPending: pendingPlan,
    sendPending,
    // Only whether it is blank counts here, which is what this renders again for.
    text: blank ? '' : draft.getSnapshot(),
  });
  return (
    <ChatComposer
      {...composer}
      draft={draft}
      onClearMentionToken={onClearMentionToken}
      sendDisabledReason={reason}
      contextGauge={contextGauge}
    />
  );
});

interface LiveGaugeProps {
  store: TurnsStore;
  draft: ValueStore<string>;
  attachments: readonly Attachment[];
  settings: GaugeSettings;
  onCompactNow?: () => void;
  disabled?: boolean;
}

const sameFigures = (a: TurnFigures, b: TurnFigures): boolean =>
  a.historyTokens === b.historyTokens &&
  a.lastEstimate === b.lastEstimate &&
  a.usage?.prompt === b.usage?.prompt &&
  a.usage?.completion === b.usage?.completion &&
  a.usage?.total === b.usage?.total;

/**
 * How often the turns move the gauge: a streaming reply moves its ring and percentage a
 * step only every hundred tokens or so, so five times a second keeps them live, and the
 * exact count in its name and tooltip trails the reply by at most this.
 */
const GAUGE_TURNS_MS = 200;

/**
 * The context gauge on its own slice of the turns, seen at most every `GAUGE_TURNS_MS`;
 * only the streaming turn is measured again. The draft moves it at once, whenever a key
 * changes its figure.
 */
const LiveGauge = memo(function LiveGauge({
  store,
  draft,
  attachments,
  settings,
  onCompactNow,
  disabled,
}: LiveGaugeProps) {
  const turns = useMemo(() => throttledStore(store, GAUGE_TURNS_MS), [store]);
  const figures = useStoreSelector(turns, turnFigures, sameFigures);
  // Only what the estimate counts of the draft: a key that leaves it where it was draws
  // nothing, and a render reads the draft as it stands.
  const quarters = useMemo(() => {
    const extra = attachmentBytes(attachments);
    return (text: string) => draftQuarters(text, extra);
  }, [attachments]);
  useStoreSelector(draft, quarters);
  const g = gaugeInputs({
    turns: [],
    figures,
    draft: draft.getSnapshot(),
    attachments,
    override: settings.override,
    localRef: settings.localRef,
    providerModel: settings.providerModel,
    ratio: settings.ratio,
  });
  if (g.window <= 0) return null;
  return (
    <ContextChip
      tokens={g.tokens}
      window={g.window}
      modelId={g.modelId}
      calibrated={g.calibrated}
      usage={g.usage}
      onClick={onCompactNow}
      disabled={disabled}
    />
  );
});
