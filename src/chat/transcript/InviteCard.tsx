import type { InviteProposal } from '../../api';
import { Icon } from '../../kit';

export interface InviteCardProps {
  proposal: InviteProposal;
  busy: boolean;
  onAccept: () => void;
  onDismiss: () => void;
}

export function InviteCard({ proposal, busy, onAccept, onDismiss }: InviteCardProps) {
  const kind = proposal.kind === 'agent' ? 'agent' : 'skill';
  const reason = proposal.reason?.trim() ? proposal.reason : '';
  const confidence =
    reason && typeof proposal.confidence === 'number' && Number.isFinite(proposal.confidence)
      ? ` (${Math.round(proposal.confidence * 100)}%)`
      : '';
  return (
    <div
      className="invite-card"
      role="group"
      aria-label={`Proposed ${kind} ${proposal.title} — awaiting accept or dismiss`}
    >
      <div className="invite-card__head">
        <span className="invite-card__icon" aria-hidden="true">
          {proposal.icon}
        </span>
        <strong>{proposal.title}</strong> <span className="invite-card__kind">{kind}</span>
      </div>
      <p className="invite-card__body">
        Bring in this {kind} to help with your message?{reason ? ` ${reason}${confidence}` : ''}
      </p>
      <div className="invite-card__actions">
        <button
          type="button"
          className="btn btn--primary"
          disabled={busy}
          onClick={() => onAccept()}
        >
          <Icon name="check" size={14} /> Accept
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          disabled={busy}
          onClick={() => onDismiss()}
        >
          Dismiss
        </button>
      </div>
    </div>
  );
}
